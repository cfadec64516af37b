// The spectrum's kernels: its plain loops (spectrum.cpp) and their AVX2
// twins (spectrum_avx2.cpp), one table each, chosen once for the processor,
// and the layout of the lines they share.
#pragma once

#include <cstdint>

namespace spectrum_detail {

// Sixteen lines at once: the buffer holds element e of lane l at e * 32 + l
// (real part) and e * 32 + 16 + l (imaginary part), side by side so that they
// share cache lines and never alias each other's addresses. Each lane does
// fft_1d's operations in order.
constexpr int lanes = 16;
constexpr int element_floats = 2 * lanes;

struct Twiddle {
    float re, im;
};

struct Kernels {
    // Every stage of the transform on the sixteen lines in `buffer`, stage s
    // (span s) with the twiddles at table[s - 1, 2 s - 1). The buffer is
    // aligned to 32 bytes.
    void (*stages)(float* buffer, int n, const Twiddle* table);
    // Copies of a whole batch of sixteen lines between an n x n plane (n a
    // multiple of 16) and the buffer: lines i..i+15 (rows) or j..j+15
    // (columns), element e to slot reversed[e] on the way in.
    void (*rows_in)(const float* plane, int n, int i, const int* reversed, float* buffer);
    void (*rows_out)(const float* buffer, int n, int i, float* plane);
    void (*columns_in)(const float* plane, int n, int j, const int* reversed, float* buffer);
    void (*columns_out)(const float* buffer, int n, int j, float* plane);
    // Columns j..j+15 of the image's square (rows `stride` bytes apart) into
    // the buffer's real parts, the bytes turned into floats on the way.
    void (*pixel_columns_in)(const std::uint8_t* square, int stride, int n, int j, const int* reversed,
                             float* buffer);
    // The greys of `count` values of the planes: m = sqrt(re^2 + im^2) / n in
    // double from the floats, rounded to a float (n a power of two); 255
    // above 255, else m with its fraction dropped.
    void (*magnitudes)(const float* re, const float* im, int count, int n, std::uint8_t* out);
};

extern const Kernels plain_kernels;
extern const Kernels avx2_kernels;  // taken only where kernels() chooses it

// The processor's fastest kernels, the plain ones where the plain path is forced.
const Kernels& kernels();

}  // namespace spectrum_detail
