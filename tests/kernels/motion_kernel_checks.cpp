// The motion step's masked row, on the masks of the grey tables the coder
// takes it for; halves put the later frame where the difference's clipping
// to -128..127 decides.
#include "kernel_check.h"
#include "motion_step_kernels.h"

namespace {

using namespace motion_detail;

// Compares the two paths of masked_row, which takes two rows of bytes and a mask and gives a
// picture row and a difference row. The state owns all four rows, made with the same length and
// offset, and both resulting rows are compared.
struct RowState {
    Padded<std::uint8_t> earlier, later;
    std::uint8_t mask;
    Padded<std::uint8_t> picture, difference;
};

std::unique_ptr<KernelCall> masked_row_call(const CallShape& shape, Random& random) {
    const std::size_t n = shape.length;
    RowState s{Padded<std::uint8_t>(n, shape.offset), Padded<std::uint8_t>(n, shape.offset),
               shape.timed ? std::uint8_t(0xFF) : random.pick<std::uint8_t>({0xFF, 0xFE, 0xF0, 0xC0, 0x80, 0x00}),
               Padded<std::uint8_t>(n, shape.offset), Padded<std::uint8_t>(n, shape.offset)};
    fill_bytes(s.earlier.values(), shape.fill, random);
    if (shape.fill == Fill::halves) {
        for (std::size_t x = 0; x < n; ++x) {
            // The gaps straddle both ends of -128..127. Gap 127 draws earlier from 127..255 and
            // gap -129 draws it from 0..126, so that later, 0..128 or 129..255, never wraps in its
            // byte.
            const int gap = random.pick({127, 128, -128, -129});
            s.earlier[x] = std::uint8_t(gap > 0 ? random.integer(gap, 255) : random.integer(0, 255 + gap));
            s.later[x] = std::uint8_t(s.earlier[x] - gap);
        }
    } else {
        // For zeros the later row takes the highest fill instead, so that the two rows differ
        // rather than both being zero.
        fill_bytes(s.later.values(), shape.fill == Fill::zeros ? Fill::highest : shape.fill, random);
    }
    return call_on(
        std::move(s),
        [](RowState& state, Path path) {
            table_on(path, plain_kernels, avx2_kernels)
                .masked_row(state.earlier.data(), state.later.data(), state.earlier.size(), state.mask,
                            state.picture.data(), state.difference.data());
        },
        [](const RowState& state, Outputs& out) {
            out.add("picture", state.picture);
            out.add("difference", state.difference);
        });
}

}  // namespace

KernelTable motion_kernel_table() {
    return kernel_table("motion", plain_kernels, avx2_kernels, kernels,
                        {{"masked_row", lengths_through(0, 67), true, 4096, "4096 pixels", masked_row_call, false}});
}
