// The block DCT's kernels on the three block sizes: the block coder with
// every step and count of kept coefficients, the transforms over runs of
// blocks. Halves are flat blocks whose coefficient, or whose decoded grey,
// lies on a half (exactly where the basis is, at sizes 4 and 16); the
// inverse's coefficients are also sparse, as the coder's are, which its
// AVX2 kernel skips.
#include "block_dct.h"
#include "block_dct_kernels.h"
#include "kernel_check.h"

namespace {

using namespace block_dct_detail;

struct Tables {
    int n;
    double step;
    std::vector<double> basis, transposed;
    std::vector<std::uint64_t> kept;

    Tables(int side, double step_size, int keep) : n(side), step(step_size), basis(dct_basis(side)), transposed(basis.size()) {
        for (int u = 0; u < n; ++u)
            for (int x = 0; x < n; ++x) transposed[std::size_t(x * n + u)] = basis[std::size_t(u * n + x)];
        kept.assign(basis.size(), 0);
        const std::vector<int> zigzag = dct_zigzag(n);
        for (int k = 0; k < keep; ++k) kept[std::size_t(zigzag[std::size_t(k)])] = ~std::uint64_t(0);
    }
    BlockTables view() const { return {n, step, basis.data(), transposed.data(), kept.data()}; }
};

std::size_t area(int n) { return std::size_t(n) * std::size_t(n); }

// Blocks of greys; halves: each block flat at 128 + an odd offset.
void fill_blocks(std::span<std::uint8_t> pixels, int n, Fill fill, Random& random) {
    fill_bytes(pixels, fill, random);
    if (fill != Fill::halves) return;
    for (std::size_t b = 0; b < pixels.size() / area(n); ++b) {
        const int grey = 128 + 2 * random.integer(-64, 63) + 1;
        std::fill_n(pixels.begin() + std::ptrdiff_t(b * area(n)), area(n), std::uint8_t(grey));
    }
}

struct BlockState {
    Tables tables;
    Padded<std::uint8_t> pixels;
    Padded<double> quantised;
    Padded<std::uint8_t> decoded;
    Padded<double> work;  // scratch, which the two paths use each its own way
};

std::unique_ptr<KernelCall> code_block_call(const CallShape& shape, Random& random) {
    const int n = int(shape.length);
    // Halves: the step at which a flat block's coefficient is its offset / 2.
    const double step = shape.timed ? 16.0 : shape.fill == Fill::halves ? 2.0 * n : double(1 << random.integer(0, 7));
    const int keep = shape.timed ? 64 : random.integer(1, n * n);
    BlockState s{Tables(n, step, keep), Padded<std::uint8_t>(area(n), shape.offset), Padded<double>(area(n), shape.offset),
                 Padded<std::uint8_t>(area(n), shape.offset), Padded<double>(2 * area(n), shape.offset)};
    fill_blocks(s.pixels.values(), n, shape.fill, random);
    return call_on(
        std::move(s),
        [](BlockState& state, Path path) {
            table_on(path, plain_kernels, avx2_kernels)
                .code_block(state.tables.view(), state.pixels.data(), state.quantised.data(), state.decoded.data(),
                            state.work.data());
        },
        [](const BlockState& state, Outputs& out) {
            out.add("quantised", state.quantised);
            out.add("decoded", state.decoded);
        });
}

struct BlocksState {
    Tables tables;
    std::size_t blocks;
    Padded<std::uint8_t> pixels;
    Padded<double> coefficients, work;
};

BlocksState blocks_state(const CallShape& shape, Random& random) {
    const int n = shape.timed ? 8 : random.pick({4, 8, 16});
    const std::size_t blocks = shape.length, values = blocks * area(n);
    return {Tables(n, 1.0, 0), blocks, Padded<std::uint8_t>(values, shape.offset), Padded<double>(values, shape.offset),
            Padded<double>(2 * area(n), shape.offset)};
}

std::unique_ptr<KernelCall> forward_blocks_call(const CallShape& shape, Random& random) {
    BlocksState s = blocks_state(shape, random);
    fill_blocks(s.pixels.values(), s.tables.n, shape.fill, random);
    return call_on(
        std::move(s),
        [](BlocksState& state, Path path) {
            table_on(path, plain_kernels, avx2_kernels)
                .forward_blocks(state.tables.view(), state.pixels.data(), state.coefficients.data(), state.blocks,
                                state.work.data());
        },
        [](const BlocksState& state, Outputs& out) { out.add("coefficients", state.coefficients); });
}

// A block's coefficients: dense, or only its first rows and columns
// (zeros of both signs among them), or halves: a DC coefficient that
// decodes to a grey on a half.
void fill_coefficients(std::span<double> block, int n, Fill fill, Random& random) {
    if (fill == Fill::halves) {
        std::fill(block.begin(), block.end(), 0.0);
        block[0] = n * (random.integer(-130, 129) + 0.5);
        return;
    }
    const double reach = 128.0 * n;
    fill_reals(block, fill, random, -reach, reach);
    if (fill == Fill::zeros || random.chance(0.3)) return;
    const int rows = random.integer(0, n), columns = random.integer(0, n);
    for (int v = 0; v < n; ++v)
        for (int u = 0; u < n; ++u)
            if (v >= rows || u >= columns || random.chance(0.2)) block[std::size_t(v * n + u)] = random.chance(0.5) ? 0.0 : -0.0;
}

// Timed: what a coder's quantiser leaves, a few low frequencies of each block.
void fill_low_frequencies(std::span<double> block, int n, Random& random) {
    std::fill(block.begin(), block.end(), 0.0);
    for (int v = 0; v < 3; ++v)
        for (int u = 0; u < 3 - v; ++u) block[std::size_t(v * n + u)] = 16.0 * random.integer(-20, 20);
}

std::unique_ptr<KernelCall> inverse_blocks_call(const CallShape& shape, Random& random) {
    BlocksState s = blocks_state(shape, random);
    const int n = s.tables.n;
    for (std::size_t b = 0; b < s.blocks; ++b) {
        const std::span<double> block = s.coefficients.values().subspan(b * area(n), area(n));
        if (shape.timed)
            fill_low_frequencies(block, n, random);
        else
            fill_coefficients(block, n, shape.fill, random);
    }
    return call_on(
        std::move(s),
        [](BlocksState& state, Path path) {
            table_on(path, plain_kernels, avx2_kernels)
                .inverse_blocks(state.tables.view(), state.coefficients.data(), state.pixels.data(), state.blocks,
                                state.work.data());
        },
        [](const BlocksState& state, Outputs& out) { out.add("pixels", state.pixels); });
}

}  // namespace

KernelTable dct_kernel_table() {
    return kernel_table("dct", plain_kernels, avx2_kernels, kernels,
                        {{"code_block", repeated({4, 8, 16}, 10), true, 8, "one 8 × 8 block, K 64, step 16", code_block_call, false},
                         {"forward_blocks", lengths_through(0, 9), true, 64, "64 blocks of 8 × 8", forward_blocks_call,
                          false},
                         {"inverse_blocks", lengths_through(0, 9), true, 64, "64 blocks of 8 × 8, 6 coefficients each", inverse_blocks_call,
                          false}});
}
