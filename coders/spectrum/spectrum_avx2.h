// The spectrum's AVX2 kernels (spectrum_avx2.cpp) and the layout of the
// lines they share with its plain code (spectrum.cpp).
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

// Every stage of the transform on the sixteen lines in `buffer`, stage s
// (span s) with the twiddles at table[s - 1, 2 s - 1). The buffer is aligned
// to 32 bytes.
void stages_avx2(float* buffer, int n, const Twiddle* table);

// Copies between an n x n plane (n a multiple of 16) and the buffer: lines
// i..i+15 (rows) or j..j+15 (columns), element e to slot reversed[e] on the
// way in.
void rows_in_avx2(const float* plane, int n, int i, const int* reversed, float* buffer);
void rows_out_avx2(const float* buffer, int n, int i, float* plane);
void columns_in_avx2(const float* plane, int n, int j, const int* reversed, float* buffer);
void columns_out_avx2(const float* buffer, int n, int j, float* plane);

// Columns j..j+15 of the image's square (rows `stride` bytes apart) into the
// buffer, the bytes turned into floats on the way.
void pixel_columns_in_avx2(const std::uint8_t* square, int stride, int n, int j, const int* reversed, float* buffer);

// The greys of the first values of the planes, four at a time, as the plain
// magnitude does them; returns how many it did (the rest are fewer than four).
int magnitudes_avx2(const float* re, const float* im, int count, int n, std::uint8_t* out);

}  // namespace spectrum_detail
