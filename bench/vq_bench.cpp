// Vector quantisation, 4 x 4 blocks, M = 256, the fast nearest-codeword
// search against the plain full search (every vector against every codeword
// in index order) on the same vectors in the same run:
// - training: LBG on the vectors of the four test images other than camm200
//   (zone200, lena200, clown200, baboon), as the demo trains for camm200;
// - coding: a 2048 x 2048 picture (camm200 tiled) with that codebook.
// Each must give the same answers, to the bit: the counter `identical` says
// so (1), and the benchmark fails otherwise.
// The figure is the speed-up, the full search's median time over the fast one's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "tov_file.h"
#include "vq.h"

namespace {

constexpr int block = 4;
constexpr int codebook_size = 256;
constexpr int side = 2048;

std::vector<std::uint8_t> training_vectors() {
    std::vector<TovImage> images;
    for (const char* name : {"zone200", "lena200", "clown200", "baboon"}) {
        auto loaded = load_tov_image(std::string(DATA_DIR) + "/" + name + ".TOV");
        if (!loaded) {
            std::fprintf(stderr, "%s\n", loaded.error().c_str());
            std::exit(1);
        }
        images.push_back(std::move(*loaded));
    }
    std::vector<GreyView> views;
    for (const TovImage& image : images) views.push_back({image.pixels, image.size.columns, image.size.rows});
    return vq_vectors(views, block);
}

VqTraining train(const std::vector<std::uint8_t>& vectors, VqSearchMethod method) {
    auto trained = vq_train(vectors, block * block, codebook_size, {}, method);
    if (!trained) {
        std::fprintf(stderr, "training failed: %s\n", trained.error().c_str());
        std::exit(1);
    }
    return std::move(*trained);
}

const std::vector<std::uint8_t>& the_training_vectors() {
    static const std::vector<std::uint8_t> vectors = training_vectors();
    return vectors;
}

void training(benchmark::State& state) {
    const std::vector<std::uint8_t>& vectors = the_training_vectors();
    VqTraining fast, full;
    time_against(
        state, [&] { fast = train(vectors, VqSearchMethod::fast); }, [&] { full = train(vectors, VqSearchMethod::full); },
        "full");
    state.counters["speed_up"] = state.counters["full_ms"] / state.counters["work_ms"];
    const bool identical = fast.codebook.codewords == full.codebook.codewords;
    state.counters["identical"] = identical;
    if (!identical) state.SkipWithError("the codebooks differ");
    state.SetLabel(std::to_string(vectors.size() / (block * block)) + " vectors of 4 x 4, M 256, the same codebook");
}

void coding(benchmark::State& state) {
    static const VqCodebook codebook = train(the_training_vectors(), VqSearchMethod::fast).codebook;
    const std::vector<std::uint8_t> picture = tiled_test_image(std::string(DATA_DIR) + "/camm200.TOV", side);
    const GreyView image{picture, side, side};
    const std::vector<std::uint8_t> vectors = vq_vectors({&image, 1}, block);
    VqAssignment fast, full;
    time_against(
        state, [&] { fast = vq_nearest(vectors, codebook); }, [&] { full = vq_nearest_full(vectors, codebook); },
        "full");
    state.counters["speed_up"] = state.counters["full_ms"] / state.counters["work_ms"];
    const bool identical = fast.indices == full.indices && fast.distances == full.distances;
    state.counters["identical"] = identical;
    if (!identical) state.SkipWithError("the indices differ");
    state.SetLabel("2048 x 2048 (camm200 tiled), 4 x 4, M 256 trained on the other four, the same indices");
}

}  // namespace

BENCHMARK(training)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(coding)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
