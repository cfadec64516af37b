// pcm_code on a 2048 x 2048 image, each case as a ratio to a memcpy of the
// same 4 MiB in the same run.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_support.h"
#include "pcm_code.h"

namespace {

constexpr int side = 2048;

void pcm(benchmark::State& state, PcmParameters parameters) {
    const std::vector<std::uint8_t> picture = test_picture(side, side);
    // The output buffer starts as a copy of the picture only to get its size. Coding reads from
    // the picture itself, so no call takes an earlier call's output as its input.
    std::vector<std::uint8_t> image = picture, copy(picture.size());
    RandomSource random;
    // A constant seed, so whatever is seeded from it starts alike on every call and in every run.
    const SeedSource seed = [] { return std::uint16_t(1234); };
    time_against(
        state,
        [&] {
            pcm_code_into({picture, side, side}, image, parameters, random, seed);
            benchmark::DoNotOptimize(image.data());
        },
        [&] {
            // Nothing reads the copy afterwards, so without the next line the compiler could drop
            // it.
            std::memcpy(copy.data(), picture.data(), picture.size());
            benchmark::DoNotOptimize(copy.data());
        },
        "memcpy", {}, {image, picture, copy});
    state.SetLabel("2048 x 2048");
}

}  // namespace

BENCHMARK_CAPTURE(pcm, quantise_b3, PcmParameters{3, 0.0, 0.0})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pcm, dither_b3_d1, PcmParameters{3, 1.0, 0.0})->UseManualTime()->Unit(benchmark::kMillisecond);
// The name drops the decimal point: p0005 is the third parameter, 0.005.
BENCHMARK_CAPTURE(pcm, errors_b3_p0005, PcmParameters{3, 0.0, 0.005})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pcm, all_b3_d1_p0005, PcmParameters{3, 1.0, 0.005})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
