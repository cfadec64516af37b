// The nearest-codeword search, over runs of vectors of the coder's block
// sizes (2 x 2 and 4 x 4) and others, against codebooks of one codeword to
// 256. Halves are ties: whole-numbered codewords, some of them twice, and
// whole-numbered vectors, so that equal distances are common and the lower
// index must win on both paths.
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
    if (shape.fill == Fill::halves)
        for (int j = 1; j < size; j += 3)  // every third codeword repeats one before it
            std::copy_n(codewords.begin() + std::ptrdiff_t(random.integer(0, j - 1) * d), d,
                        codewords.begin() + std::ptrdiff_t(j * d));
    const std::size_t values = shape.length * std::size_t(d);
    SearchState s{sort_codebook(codewords.data(), size, d), Padded<std::uint8_t>(values, shape.offset),
                  Padded<std::uint32_t>(shape.length, shape.offset), Padded<double>(shape.length, shape.offset)};
    fill_bytes(s.vectors.values(), shape.fill == Fill::halves ? Fill::random : shape.fill, random);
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
                        {{"nearest", lengths_through(0, 67), true, 256, "256 vectors of 4 × 4, M 256", nearest_call,
                          false}});
}
