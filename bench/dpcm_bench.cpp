// dpcm_code (model 3, no channel errors) on a 2048 x 2048 image, as a ratio
// to a memcpy of the same 4 MiB in the same run, and in nanoseconds a pixel.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_support.h"
#include "dpcm_code.h"

namespace {

constexpr int side = 2048;

void dpcm(benchmark::State& state, int bits) {
    const std::vector<std::uint8_t> picture = test_picture(side, side);
    // Kept from run to run, at the picture's size already.
    DpcmResults results{std::vector<std::uint8_t>(picture.size()), std::vector<std::uint8_t>(picture.size()), {}};
    std::vector<std::uint8_t> copy(picture.size());
    const DpcmParameters parameters{bits, 0, 3, dpcm_coefficients(0, 3), dpcm_error_variance(0, 3), 0.0};
    RandomSource random;
    time_against(
        state,
        [&] {
            (void)dpcm_code_into({picture, side, side}, results, parameters, random);
            benchmark::DoNotOptimize(results.difference.data());
        },
        [&] {
            std::memcpy(copy.data(), picture.data(), picture.size());
            benchmark::DoNotOptimize(copy.data());
        },
        "memcpy", {}, {results.decoded, results.difference, picture, copy});
    state.counters["ns_per_pixel"] = state.counters["work_ms"] * 1e6 / (double(side) * side);
    state.SetLabel("2048 x 2048, model 3");
}

}  // namespace

BENCHMARK_CAPTURE(dpcm, bits_4, 4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(dpcm, bits_6, 6)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
