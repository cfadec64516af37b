// The block-matching searches on frames 0 and 1 of the committed trevor
// sequence (256 x 256, 16 x 16 blocks): the full search over +-8 beside the
// 3-step search in the same run. The ratio is what the full search costs
// over the n-step one.
//
// Then the full search on wide frames of one height at 4096 and 4104
// columns, each against 4000 columns in the same run, on one thread: a row
// stride of a large power of two puts every row of a block and of its
// candidates in the same few cache sets, so 4096 must cost no more per
// pixel than its neighbours.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "motion_search.h"
#include "parallel.h"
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

constexpr int wide_rows = 256;
constexpr int base_columns = 4000;

// Two frames of a test picture, the second moved by (3, 2).
struct WideFrames {
    std::vector<std::uint8_t> reference, current;
    int columns;

    explicit WideFrames(int columns) : columns(columns) {
        const int margin = 8;
        const std::vector<std::uint8_t> picture = test_picture(columns + margin, wide_rows + margin);
        const std::size_t stride = std::size_t(columns + margin);
        for (int y = 0; y < wide_rows; ++y)
            for (int x = 0; x < columns; ++x) {
                reference.push_back(picture[std::size_t(y) * stride + std::size_t(x)]);
                current.push_back(picture[std::size_t(y + 2) * stride + std::size_t(x + 3)]);
            }
    }
    FramePair pair() const { return {reference, current, columns, wide_rows}; }
};

void brute_force_width(benchmark::State& state, int columns) {
    const ThreadCountGuard one_thread(1);
    const WideFrames wide(columns), base(base_columns);
    const SearchSettings settings{SearchMethod::brute_force, 16, 8};
    time_against(
        state, [&] { benchmark::DoNotOptimize(search_motion(wide.pair(), settings)); },
        [&] { benchmark::DoNotOptimize(search_motion(base.pair(), settings)); }, "width_4000");
    state.counters["pixel_ratio"] = double(columns) / double(base_columns);
    state.SetLabel(std::to_string(columns) + " x 256 / 4000 x 256, 16 x 16 blocks, full +-8, one thread");
}

}  // namespace

BENCHMARK(full_against_n_step)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(brute_force_width, 4096, 4096)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(brute_force_width, 4104, 4104)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
