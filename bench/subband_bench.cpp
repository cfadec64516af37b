// The subband coder on a 2048 x 2048 picture (lena200 tiled), five levels,
// step 8: forward, quantise and inverse with the rate, the band figures and
// the three pictures, against a memcpy of the same 4 MiB, for each filter
// bank. Ratios of medians measured in turn in one run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "subband.h"

namespace {

constexpr int side = 2048;

void code(benchmark::State& state, SubbandFilter filter, const char* label) {
    const std::vector<std::uint8_t> picture = tiled_test_image(std::string(DATA_DIR) + "/lena200.TOV", side);
    std::vector<std::uint8_t> copy(picture.size());
    const SubbandParameters parameters{filter, 5, 8, 0};
    time_against(
        state,
        [&] {
            auto results = subband_code(picture, side, side, parameters);
            benchmark::DoNotOptimize(results);
        },
        [&] {
            std::memcpy(copy.data(), picture.data(), picture.size());
            benchmark::DoNotOptimize(copy.data());
        },
        "memcpy", {}, {picture, copy});
    state.SetLabel(label);
}

void coder_97(benchmark::State& state) { code(state, SubbandFilter::irreversible_97, "2048 x 2048 (lena200 tiled), 9/7, L 5, step 8"); }
void coder_53(benchmark::State& state) { code(state, SubbandFilter::integer_53, "2048 x 2048 (lena200 tiled), 5/3, L 5, step 8"); }

}  // namespace

BENCHMARK(coder_97)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(coder_53)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
