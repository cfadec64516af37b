// What DPCM costs over PCM: dpcm_code (model 3, 4 bits, no channel errors)
// beside pcm_code quantising to 3 bits, both on the same 2048 x 2048 picture
// and timed in turn in one run, so the ratio needs no memcpy in between.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_support.h"
#include "dpcm_code.h"
#include "pcm_code.h"

namespace {

constexpr int side = 2048;

void dpcm_over_pcm(benchmark::State& state) {
    const std::vector<std::uint8_t> picture = test_picture(side, side);
    DpcmResults dpcm_results{std::vector<std::uint8_t>(picture.size()), std::vector<std::uint8_t>(picture.size()), {}};
    std::vector<std::uint8_t> pcm_image(picture.size());
    const DpcmParameters dpcm{4, 0, 3, dpcm_coefficients(0, 3), dpcm_error_variance(0, 3), 0.0};
    const PcmParameters pcm{3, 0.0, 0.0};
    RandomSource random;
    time_against(
        state,
        [&] {
            (void)dpcm_code_into({picture, side, side}, dpcm_results, dpcm, random);
            benchmark::DoNotOptimize(dpcm_results.difference.data());
        },
        [&] {
            pcm_code_into({picture, side, side}, pcm_image, pcm, random);
            benchmark::DoNotOptimize(pcm_image.data());
        },
        "pcm");
    state.SetLabel("2048 x 2048, DPCM model 3 b=4 / PCM quantise b=3");
}

}  // namespace

BENCHMARK(dpcm_over_pcm)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
