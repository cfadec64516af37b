// The subsampling filter's kernels: its plain loops and their AVX2 twins
// (the pieces in subsample_avx2.cpp), one table each in subsample.cpp,
// chosen once for the processor.
#pragma once

#include <cstdint>

namespace subsample_detail {

struct Kernels {
    // `count` independent outputs of the filter as bytes: output o takes its
    // samples from lines[k][o], k = 0..2 half, the centre at k = half, with
    // the taps h[0..half], accumulated in the fixed order (subsample.h),
    // clamped to 0..255 and truncated.
    void (*filter_outputs)(const double* const* lines, int half, const double* h, int count, std::uint8_t* out);
    // The samples x = phase, phase + c, ... of a row of `columns` bytes as
    // doubles, black past the right edge up to `length` samples.
    void (*fill_phase)(const std::uint8_t* row, int columns, int c, int phase, int length, double* line);
    // Both phases of a row at factor 2 at once, `length` samples each:
    // even[m] = row[2 m], odd[m] = row[2 m + 1], black past the right edge.
    void (*fill_two_phases)(const std::uint8_t* row, int columns, int length, double* even, double* odd);
    // A row of `columns` pixels of blocks c wide: each sample repeated c times.
    void (*spread)(const std::uint8_t* samples, int columns, int c, std::uint8_t* row);
    // `count` bytes as doubles.
    void (*widen)(const std::uint8_t* bytes, int count, double* line);
};

extern const Kernels plain_kernels;
extern const Kernels avx2_kernels;  // taken only where kernels() chooses it

// The processor's fastest kernels, the plain ones where the plain path is forced.
const Kernels& kernels();

}  // namespace subsample_detail
