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
    std::vector<std::uint8_t> dpcm_image(picture.size()), difference(picture.size()), pcm_image(picture.size());
    const DpcmParameters dpcm{4, 0, 3, dpcm_coefficients(0, 3), dpcm_error_variance(0, 3), 0.0};
    const PcmParameters pcm{3, 0.0, 0.0};
    RandomSource random;
    time_against(
        state,
        [&] {
            dpcm_code(dpcm_image, difference, side, side, dpcm, random);
            benchmark::DoNotOptimize(difference.data());
        },
        [&] {
            pcm_code_into({picture, side, side}, pcm_image, pcm, random);
            benchmark::DoNotOptimize(pcm_image.data());
        },
        "pcm",
        [&] {  // both code in place
            std::memcpy(dpcm_image.data(), picture.data(), picture.size());
            std::memcpy(pcm_image.data(), picture.data(), picture.size());
        });
    state.SetLabel("2048 x 2048, DPCM model 3 b=4 / PCM quantise b=3");
}

}  // namespace

BENCHMARK(dpcm_over_pcm)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
