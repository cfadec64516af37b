// JPEG's quantiser: q = round(F / t') (halves away from zero) for each of a
// block's 64 coefficients, written in zigzag order, with a mask of the
// non-zero values that the symbol coder walks. The division itself, not a
// product with a reciprocal, which would not always give the same q.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// `coefficients`: blocks of 64 values F in natural order, one after the
// other; `table`: t' in natural order. For each block its 64 q in zigzag
// order go to `zigzag` and bit k of its mask is set where q at zigzag
// position k is not 0. On the processor's fastest path, the same values.
void jpeg_quantise_blocks(std::span<const double> coefficients, const double* table, std::span<std::int16_t> zigzag,
                          std::span<std::uint64_t> nonzero);
