// The subband coder on a 2048 x 2048 and a 4096 x 4096 picture (lena200
// tiled), five levels, step 8: forward, quantise and inverse with the rate,
// the band figures and the three pictures, against a memcpy of the same
// bytes, for each filter bank, with weighted band steps (the 9/7's low
// bands on fractions) and with one step in every band. Ratios of medians
// measured in turn in one run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "subband.h"

namespace {

void code(benchmark::State& state, int side, SubbandFilter filter, SubbandSteps steps = SubbandSteps::weighted) {
    const std::vector<std::uint8_t> picture = tiled_test_image(std::string(DATA_DIR) + "/lena200.TOV", side);
    std::vector<std::uint8_t> copy(picture.size());
    const SubbandParameters parameters{filter, 5, 8, 0, steps};
    time_against(
        state,
        [&] {
            auto results = subband_code({picture, side, side}, parameters);
            benchmark::DoNotOptimize(results);
        },
        [&] {
            std::memcpy(copy.data(), picture.data(), picture.size());
            benchmark::DoNotOptimize(copy.data());
        },
        "memcpy", {}, {picture, copy});
    const std::string size = std::to_string(side) + " x " + std::to_string(side);
    state.SetLabel(size + " (lena200 tiled), " + (filter == SubbandFilter::integer_53 ? "5/3" : "9/7") +
                   ", L 5, step 8" + (steps == SubbandSteps::uniform ? " in every band" : ", weighted"));
}

// The 2048² cases keep their names: the goals table reads them.
void coder_97(benchmark::State& state) { code(state, 2048, SubbandFilter::irreversible_97); }
void coder_53(benchmark::State& state) { code(state, 2048, SubbandFilter::integer_53); }
void coder_97_4096(benchmark::State& state) { code(state, 4096, SubbandFilter::irreversible_97); }
void coder_53_4096(benchmark::State& state) { code(state, 4096, SubbandFilter::integer_53); }
void uniform_97(benchmark::State& state) { code(state, 2048, SubbandFilter::irreversible_97, SubbandSteps::uniform); }
void uniform_53(benchmark::State& state) { code(state, 2048, SubbandFilter::integer_53, SubbandSteps::uniform); }
void uniform_97_4096(benchmark::State& state) {
    code(state, 4096, SubbandFilter::irreversible_97, SubbandSteps::uniform);
}
void uniform_53_4096(benchmark::State& state) { code(state, 4096, SubbandFilter::integer_53, SubbandSteps::uniform); }

}  // namespace

BENCHMARK(coder_97)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(coder_53)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(coder_97_4096)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(coder_53_4096)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(uniform_97)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(uniform_53)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(uniform_97_4096)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(uniform_53_4096)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
