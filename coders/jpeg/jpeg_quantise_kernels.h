// JPEG's quantiser kernel: its plain loop (jpeg_quantise.cpp) and its AVX2
// twin (jpeg_quantise_avx2.cpp), one table each, chosen once for the
// processor.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jpeg_quantise_detail {

struct Kernels {
    // `blocks` blocks of 64 coefficients F in natural order, one after the
    // other, and the table t' in natural order: each block's 64 q = round(F
    // / t') (halves away from zero) in zigzag order to `zigzag`, and its mask
    // of the non-zero ones to `nonzero`.
    void (*quantise_blocks)(const double* coefficients, const double* table, std::size_t blocks, std::int16_t* zigzag,
                            std::uint64_t* nonzero);
};

extern const Kernels plain_kernels;
extern const Kernels avx2_kernels;  // taken only where kernels() chooses it

// The processor's fastest kernels, the plain ones where the plain path is forced.
const Kernels& kernels();

}  // namespace jpeg_quantise_detail
