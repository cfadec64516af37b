// The nearest-codeword search, over runs of vectors of the coder's block
// sizes (2 x 2 and 4 x 4) and others, against codebooks of one codeword to
// 256. Halves are ties: whole-numbered codewords, some of them twice, and
// whole-numbered vectors, so that equal distances are common and the lower
// index must win on both paths.
#include <algorithm>
#include <cmath>

#include "kernel_check.h"
#include "vq_search_kernels.h"

namespace {

using namespace vq_search_detail;

struct SearchState {
    SortedCodebook book;
    Padded<std::uint8_t> vectors;
    Padded<std::uint32_t> indices;
    Padded<double> distances;
};

std::unique_ptr<KernelCall> nearest_call(const CallShape& shape, Random& random) {
    const int d = shape.timed ? 16 : random.pick({1, 3, 4, 9, 16});
    const int size = shape.timed ? 256 : random.pick({1, 2, 3, 4, 5, 8, 17, 64, 256});
    std::vector<double> codewords(std::size_t(size) * std::size_t(d));
    for (double& c : codewords) c = shape.fill == Fill::halves ? double(random.integer(0, 255)) : random.real(0.0, 255.0);
    const std::size_t values = shape.length * std::size_t(d);
    std::vector<std::uint8_t> blocks(values);
    if (shape.timed) {
        // The 4 x 4 blocks of a picture, 64 blocks across, smooth shading
        // with some noise on it, and a codebook of some of them a little
        // off: the search's bounds then prune much as on a picture.
        for (std::size_t i = 0; i < values; ++i) {
            const std::size_t block = i / 16, x = block % 64 * 4 + i % 4, y = block / 64 * 4 + i % 16 / 4;
            blocks[i] = std::uint8_t(128 + 60 * std::sin(double(x) * 0.05) * std::cos(double(y) * 0.031) +
                                     random.integer(-16, 16));
        }
        for (std::size_t j = 0; j < std::size_t(size); ++j) {
            const std::size_t block = std::size_t(random.integer(0, int(shape.length) - 1));
            for (std::size_t c = 0; c < 16; ++c) codewords[j * 16 + c] = blocks[block * 16 + c] + random.real(-4.0, 4.0);
        }
    }
    if (shape.fill == Fill::halves)
        for (int j = 1; j < size; j += 3)  // every third codeword repeats one before it
            std::copy_n(codewords.begin() + std::ptrdiff_t(random.integer(0, j - 1) * d), d,
                        codewords.begin() + std::ptrdiff_t(j * d));
    SearchState s{sort_codebook(codewords.data(), size, d), Padded<std::uint8_t>(values, shape.offset),
                  Padded<std::uint32_t>(shape.length, shape.offset), Padded<double>(shape.length, shape.offset)};
    fill_bytes(s.vectors.values(), shape.fill == Fill::halves ? Fill::random : shape.fill, random);
    if (shape.timed) std::copy(blocks.begin(), blocks.end(), s.vectors.data());
    return call_on(
        std::move(s),
        [](SearchState& state, Path path) {
            table_on(path, plain_kernels, avx2_kernels)
                .nearest(state.book, state.vectors.data(), state.indices.size(), state.indices.data(),
                         state.distances.data());
        },
        [](const SearchState& state, Outputs& out) {
            out.add("indices", state.indices);
            out.add("distances", state.distances);
        });
}

}  // namespace

KernelTable vq_kernel_table() {
    return kernel_table("vq", plain_kernels, avx2_kernels, kernels,
                        {{"nearest", lengths_through(0, 67), true, 1024, "1024 vectors of 4 × 4, M 256", nearest_call,
                          false}});
}
