// The subsampling filter's AVX2 pieces (subsample_avx2.cpp), which
// subsample.cpp makes into the AVX2 table of its kernels
// (subsample_kernels.h) beside their plain twins.
#pragma once

#include <cstdint>

namespace subsample_detail {

// Outputs 0.. of the filter in blocks of thirty-two, as the plain loop does
// them: output o takes its samples from lines[k][o], k = 0..2 half, with the
// taps h[0..half]. Returns how many it did; the rest (fewer than 32) are left.
int filter_outputs_avx2(const double* const* lines, int half, const double* h, int count, double* out);
int filter_outputs_avx2(const double* const* lines, int half, const double* h, int count, std::uint8_t* out);

// Both phases of a row at factor 2, `length` samples each, black past the
// right edge: even[m] = row[2 m], odd[m] = row[2 m + 1].
void fill_two_phases_avx2(const std::uint8_t* row, int columns, int length, double* even, double* odd);

}  // namespace subsample_detail
