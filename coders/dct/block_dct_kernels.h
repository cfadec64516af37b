// The block DCT's kernels: its plain loops (block_dct.cpp) and their AVX2
// twins (block_dct_avx2.cpp), one table each, chosen once for the processor.
// The AVX2 kernels do four columns of a row at a time, each lane the plain
// code's operations on one column in the same order (no fused
// multiply-add), so the bits are the same.
#pragma once

#include <cstddef>
#include <cstdint>

namespace block_dct_detail {

// The tables one run of the coder uses, N x N row-major each: c(u, x) at
// u N + x, its transpose at x N + u, and for each position whether it is kept
// (all bits set) or not (zero). The step is a power of two.
struct BlockTables {
    int n = 8;
    double step = 16.0;
    const double* basis = nullptr;
    const double* transposed = nullptr;
    const std::uint64_t* kept = nullptr;
};

struct Kernels {
    // Forward, quantise and inverse of one block of N x N pixels: the q of
    // every position (0 where not kept) and the decoded pixels. `work` holds
    // 2 N² doubles.
    void (*code_block)(const BlockTables& tables, const std::uint8_t* pixels, double* quantised, std::uint8_t* decoded,
                       double* work);
    // The transforms alone over `blocks` blocks of N² values lying one after
    // the other (the step and the kept positions unused); `work` holds 2 N²
    // doubles.
    void (*forward_blocks)(const BlockTables& tables, const std::uint8_t* pixels, double* coefficients,
                           std::size_t blocks, double* work);
    void (*inverse_blocks)(const BlockTables& tables, const double* coefficients, std::uint8_t* pixels,
                           std::size_t blocks, double* work);
};

extern const Kernels plain_kernels;
extern const Kernels avx2_kernels;  // taken only where kernels() chooses it

// The processor's fastest kernels, the plain ones where the plain path is forced.
const Kernels& kernels();

}  // namespace block_dct_detail
