// The block-matching searches on frames 0 and 1 of the committed trevor
// sequence (256 x 256, 16 x 16 blocks): the full search over +-8 beside the
// 3-step search in the same run. The ratio is what the full search costs
// over the n-step one.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "motion_search.h"
#include "tov_file.h"

namespace {

constexpr int side = 256;

// Frames 0 and 1 of the sequence, one after the other.
std::vector<std::uint8_t> first_two_frames(const std::string& path) {
    std::vector<std::uint8_t> frames(2 * side * side);
    auto file = tov_open(path);
    if (!file) throw std::runtime_error("cannot open " + path);
    tov_read_image(*file, {side, 2 * side}, frames);
    return frames;
}

void full_against_n_step(benchmark::State& state) {
    const std::vector<std::uint8_t> frames = first_two_frames(std::string(DATA_DIR) + "/sequences/trevor.TOV");
    const FramePair pair{std::span(frames).first(side * side), std::span(frames).subspan(side * side), side, side};
    time_against(
        state,
        [&] {
            benchmark::DoNotOptimize(search_motion(pair, {SearchMethod::brute_force, 16, 8}));
        },
        [&] {
            benchmark::DoNotOptimize(search_motion(pair, {SearchMethod::n_step, 16, 3}));
        },
        "n_step");
    state.SetLabel("256 x 256, 16 x 16 blocks, full +-8 / n-step 3 steps");
}

}  // namespace

BENCHMARK(full_against_n_step)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
