// JPEG's quantiser over runs of blocks, with tables of whole divisors as the
// encoder makes them; halves are coefficients exactly on (k + 1/2) t', where
// the rounding away from zero decides.
#include "jpeg_quantise_kernels.h"
#include "kernel_check.h"

namespace {

using namespace jpeg_quantise_detail;

// One call's inputs and outputs in separate guarded buffers. call_on keeps a copy of the whole
// state, so a restore also brings back the pattern that filled the outputs.
struct QuantiseState {
    std::size_t blocks;
    Padded<double> coefficients, table;
    Padded<std::int16_t> zigzag;
    Padded<std::uint64_t> nonzero;
};

std::unique_ptr<KernelCall> quantise_call(const CallShape& shape, Random& random) {
    const std::size_t blocks = shape.length, values = 64 * blocks;
    QuantiseState s{blocks, Padded<double>(values, shape.offset), Padded<double>(64, shape.offset),
                    Padded<std::int16_t>(values, shape.offset), Padded<std::uint64_t>(blocks, shape.offset)};
    // One divisor for each of a block's 64 positions, at least 1, which every block shares through
    // i % 64 below.
    for (double& t : s.table.values()) t = shape.fill == Fill::zeros ? 1.0 : double(random.integer(1, 255));
    for (std::size_t i = 0; i < values; ++i) {
        const double t = s.table[i % 64];
        switch (shape.fill) {
            // With t 16 and a draw of -3 the coefficient is -2.5 * 16 = -40; divided by 16 it is
            // exactly -2.5 again, which rounding away from zero takes to -3.
            case Fill::halves: s.coefficients[i] = (random.integer(-2048, 2047) + 0.5) * t; break;
            case Fill::extremes: s.coefficients[i] = (random.chance(0.5) ? 2047.0 : -2047.0) * t; break;
            // Not scaled by t, unlike the extremes, so the quotient varies with the divisor: 2047
            // for 1, about 8.03 for 255.
            case Fill::highest: s.coefficients[i] = 2047.0; break;
            case Fill::zeros: s.coefficients[i] = i % 2 ? -0.0 : 0.0; break;
            case Fill::random: s.coefficients[i] = random.chance(0.4) ? 0.0 : random.real(-1024.0, 1024.0); break;
        }
    }
    return call_on(
        std::move(s),
        [](QuantiseState& state, Path path) {
            table_on(path, plain_kernels, avx2_kernels)
                .quantise_blocks(state.coefficients.data(), state.table.data(), state.blocks, state.zigzag.data(),
                                 state.nonzero.data());
        },
        [](const QuantiseState& state, Outputs& out) {
            out.add("zigzag", state.zigzag);
            out.add("non-zero masks", state.nonzero);
        });
}

}  // namespace

KernelTable jpeg_kernel_table() {
    // The closing false skips the restore between timed calls, which holds only while the kernel
    // leaves its coefficients and divisors unchanged.
    return kernel_table("jpeg", plain_kernels, avx2_kernels, kernels,
                        {{"quantise_blocks", lengths_through(0, 9), true, 64, "64 blocks of 64", quantise_call, false}});
}
