// How each coder's time grows with the image: every coder on squares of
// 256, 512, 1024, 2048 and 4096 pixels a side, and memcpy of the image as a
// yardstick. scripts/bench fits time ~ pixels^k on the work_ms counters; the
// memcpy times show where the caches stop helping. Only the restoring of the
// input runs between two calls of a coder, so each size keeps whatever of its
// data the caches can hold.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench_support.h"
#include "block_dct.h"
#include "dpcm_code.h"
#include "motion_step.h"
#include "pcm_code.h"
#include "spectrum.h"
#include "subband.h"
#include "subsample.h"

namespace {

// Test pictures are made once per side: the benchmark library calls each
// case several times while it settles the iteration count.
const std::vector<std::uint8_t>& picture(int side) {
    static std::map<int, std::vector<std::uint8_t>> made;
    auto [at, fresh] = made.try_emplace(side);
    if (fresh) at->second = test_picture(side, side);
    return at->second;
}

// Times `work` on a copy of the side x side picture, restored (untimed)
// before every call when the work overwrites it: median milliseconds.
void time_coder(benchmark::State& state, const std::function<void(std::vector<std::uint8_t>&)>& work,
                bool restore_input) {
    const int side = int(state.range(0));
    const std::vector<std::uint8_t>& source = picture(side);
    std::vector<std::uint8_t> image = source;
    std::vector<double> ms;
    for (auto _ : state) {
        if (restore_input) std::memcpy(image.data(), source.data(), source.size());
        const auto start = std::chrono::steady_clock::now();
        work(image);
        benchmark::DoNotOptimize(image.data());
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        state.SetIterationTime(ms.back() / 1000.0);
    }
    state.counters["work_ms"] = median(ms);
    state.counters["pixels"] = double(side) * side;
    state.SetLabel(std::to_string(side) + " x " + std::to_string(side));
}

// The yardstick: the image's bytes copied to another buffer.
void copy_image(benchmark::State& state) {
    std::vector<std::uint8_t> copy(picture(int(state.range(0))).size());
    time_coder(
        state, [&](std::vector<std::uint8_t>& image) { std::memcpy(copy.data(), image.data(), image.size()); }, false);
    benchmark::DoNotOptimize(copy.data());
}

void pcm_quantise(benchmark::State& state) {
    RandomSource random;
    const int side = int(state.range(0));
    const GreyView source{picture(side), side, side};
    time_coder(state, [&](std::vector<std::uint8_t>& image) { pcm_code_into(source, image, {3, 0.0, 0.0}, random); }, false);
}

void pcm_dither(benchmark::State& state) {
    RandomSource random;
    const int side = int(state.range(0));
    const GreyView source{picture(side), side, side};
    time_coder(state, [&](std::vector<std::uint8_t>& image) { pcm_code_into(source, image, {3, 1.0, 0.0}, random); }, false);
}

void dpcm(benchmark::State& state) {
    const int side = int(state.range(0));
    const DpcmParameters parameters{4, 0, 3, dpcm_coefficients(0, 3), dpcm_error_variance(0, 3), 0.0};
    RandomSource random;
    const GreyView source{picture(side), side, side};
    DpcmResults results;
    time_coder(
        state, [&](std::vector<std::uint8_t>&) { (void)dpcm_code_into(source, results, parameters, random); }, false);
}

void subsample(benchmark::State& state) {
    const int side = int(state.range(0));
    const GreyView source{picture(side), side, side};
    time_coder(
        state,
        [&](std::vector<std::uint8_t>& image) {
            (void)subsample_image_into(source, image, 2, 21, PrefilterWindow::hamming);
        },
        false);
}

void spectrum(benchmark::State& state) {
    const int side = int(state.range(0));
    time_coder(
        state, [&](std::vector<std::uint8_t>& image) { (void)compute_spectrum({image, side, side}, true); }, false);
}

void block_dct(benchmark::State& state) {
    const int side = int(state.range(0));
    time_coder(
        state,
        [&](std::vector<std::uint8_t>& image) {
            auto results = dct_code({image, side, side}, {8, 64, 16});
            benchmark::DoNotOptimize(results);
        },
        false);
}

void subband(benchmark::State& state, SubbandFilter filter) {
    const int side = int(state.range(0));
    time_coder(
        state,
        [&](std::vector<std::uint8_t>& image) {
            auto results = subband_code({image, side, side}, {filter, 5, 8, 0});
            benchmark::DoNotOptimize(results);
        },
        false);
}

void subband_97(benchmark::State& state) { subband(state, SubbandFilter::irreversible_97); }
void subband_53(benchmark::State& state) { subband(state, SubbandFilter::integer_53); }

// Two frames of a picture sliding by (1, 1), and a vector file of one step
// with 8 x 8 blocks and vectors within -8..8 that vary from block to block.
struct MotionInput {
    static constexpr int block = 8;
    ImageSize frame;
    std::vector<std::uint8_t> frames;
    std::string vector_path;

    explicit MotionInput(int side) : frame{side, side} {
        const int margin = 16, wide = side + margin;
        const std::vector<std::uint8_t> scene = test_picture(wide, wide);
        for (int f = 0; f <= 1; ++f)
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    frames.push_back(scene[std::size_t(y + margin / 2 + f) * wide + std::size_t(x + margin / 2 + f)]);
        char name[] = "/tmp/scaling_benchXXXXXX";
        const int descriptor = mkstemp(name);
        if (descriptor >= 0) ::close(descriptor);
        vector_path = name;
        const int columns = block_columns(frame, block), rows = block_rows(frame, block);
        auto file = tov_create(vector_path, tov_header_for({columns, 2 * rows}));
        std::vector<std::uint8_t> row(static_cast<std::size_t>(columns));
        for (int r = 0; r < 2 * rows; ++r) {
            for (int i = 0; i < columns; ++i) row[std::size_t(i)] = std::uint8_t(std::int8_t((r * 7 + i * 3) % 17 - 8));
            tov_write_row(*file, std::uint32_t(r), row);
        }
        (void)tov_finish(*file);
    }
    ~MotionInput() { std::remove(vector_path.c_str()); }
};

void motion_step(benchmark::State& state) {
    const int side = int(state.range(0));
    static std::map<int, std::unique_ptr<MotionInput>> made;
    std::unique_ptr<MotionInput>& input = made[side];
    if (!input) input = std::make_unique<MotionInput>(side);
    auto vectors = tov_open(input->vector_path);
    if (!vectors) {
        state.SkipWithError("cannot open the vector file");
        return;
    }
    const std::size_t size = input->frame.pixels();
    std::vector<std::uint8_t> prediction(size), difference(size), displaced(size), shown(size);
    std::vector<std::uint8_t> horizontal(static_cast<std::size_t>(side)), vertical(static_cast<std::size_t>(side));
    const GreyTable table = display_grey_table();
    time_coder(
        state,
        [&](std::vector<std::uint8_t>&) {
            compute_motion_step(input->frames, input->frame, MotionInput::block, 0, *vectors, horizontal, vertical,
                                table, {prediction, difference, displaced, shown});
            benchmark::DoNotOptimize(displaced.data());
        },
        false);
}

void sides(benchmark::internal::Benchmark* b) {
    for (int side = 256; side <= 4096; side *= 2) b->Arg(side);
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(pcm_quantise)->Apply(sides);
BENCHMARK(pcm_dither)->Apply(sides);
BENCHMARK(dpcm)->Apply(sides);
BENCHMARK(subsample)->Apply(sides);
BENCHMARK(spectrum)->Apply(sides);
BENCHMARK(motion_step)->Apply(sides);
BENCHMARK(block_dct)->Apply(sides);
BENCHMARK(subband_97)->Apply(sides);
BENCHMARK(subband_53)->Apply(sides);
BENCHMARK(copy_image)->Apply(sides);
BENCHMARK_MAIN();
