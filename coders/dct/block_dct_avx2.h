// The block DCT's AVX2 kernel (block_dct_avx2.cpp) and what it shares with
// the plain code (block_dct.cpp): one block from pixels to its quantised
// values and decoded pixels, four columns of a row at a time. Each lane does
// the plain code's operations on one column in the same order (no fused
// multiply-add), so the bits are the same.
#pragma once

#include <cstddef>
#include <cstdint>

namespace block_dct_detail {

// The tables one run of the coder uses, N x N row-major each: c(u, x) at
// u N + x, its transpose at x N + u, and for each position whether it is kept
// (all bits set) or not (zero).
struct BlockTables {
    int n = 8;
    double step = 16.0;
    const double* basis = nullptr;
    const double* transposed = nullptr;
    const std::uint64_t* kept = nullptr;
};

// Forward, quantise and inverse of one block of N x N pixels: the q of every
// position (0 where not kept) and the decoded pixels. `work` holds 2 N² doubles.
void code_block_avx2(const BlockTables& tables, const std::uint8_t* pixels, double* quantised, std::uint8_t* decoded,
                     double* work);

// The transforms alone over `blocks` blocks of N² values lying one after the
// other; `work` holds 2 N² doubles.
void forward_blocks_avx2(const BlockTables& tables, const std::uint8_t* pixels, double* coefficients, std::size_t blocks,
                         double* work);
void inverse_blocks_avx2(const BlockTables& tables, const double* coefficients, std::uint8_t* pixels, std::size_t blocks,
                         double* work);

}  // namespace block_dct_detail
