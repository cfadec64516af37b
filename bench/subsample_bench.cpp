// subsample_image on a 2048 x 2048 image with the 21-tap Hamming prefilter,
// at factors 2 and 32, each as a ratio to a memcpy of the image in the same
// run. The filter is evaluated only on the kept lattice, so factor 32 costs
// far less than factor 2.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_support.h"
#include "subsample.h"

namespace {

constexpr int side = 2048;

void subsample(benchmark::State& state, int factor) {
    const std::vector<std::uint8_t> picture = test_picture(side, side);
    std::vector<std::uint8_t> image(picture.size()), copy(picture.size());
    time_against(
        state,
        [&] {
            (void)subsample_image_into({picture, side, side}, image, factor, 21, PrefilterWindow::hamming);
            benchmark::DoNotOptimize(image.data());
        },
        [&] {
            std::memcpy(copy.data(), picture.data(), picture.size());
            benchmark::DoNotOptimize(copy.data());
        },
        "memcpy", {}, {image, picture, copy});
    state.SetLabel("2048 x 2048, 21 taps Hamming");
}

}  // namespace

BENCHMARK_CAPTURE(subsample, factor_2, 2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(subsample, factor_32, 32)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
