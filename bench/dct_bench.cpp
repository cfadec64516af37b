// The block DCT coder on a 2048 x 2048 image (N = 8, K = 64, step 16) against
// a memcpy of the same 4 MiB, and its forward and inverse transforms over the
// same 8 x 8 blocks against FFTW's own 8 x 8 DCT-II and DCT-III
// (REDFT10 / REDFT01, double, FFTW_MEASURE, planned untimed), one thread.
// Ratios of medians measured in turn in one run.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench_support.h"
#include "block_dct.h"
#include "parallel.h"

namespace {

constexpr int side = 2048;
constexpr int n = 8;
constexpr std::size_t area = n * n;
constexpr std::size_t blocks = std::size_t(side / n) * std::size_t(side / n);

// The picture's blocks one after the other, as the transforms take them.
std::vector<std::uint8_t> picture_blocks(const std::vector<std::uint8_t>& picture) {
    std::vector<std::uint8_t> out(picture.size());
    std::size_t at = 0;
    for (int by = 0; by < side / n; ++by)
        for (int bx = 0; bx < side / n; ++bx)
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) out[at++] = picture[std::size_t(by * n + y) * side + std::size_t(bx * n + x)];
    return out;
}

struct FftwBlocks {
    double* data;
    fftw_plan plan;
    FftwBlocks(fftw_r2r_kind kind) : data(fftw_alloc_real(blocks * area)) {
        const int size[2] = {n, n};
        const fftw_r2r_kind kinds[2] = {kind, kind};
        plan = fftw_plan_many_r2r(2, size, int(blocks), data, nullptr, 1, int(area), data, nullptr, 1, int(area), kinds,
                                  FFTW_MEASURE);
    }
    ~FftwBlocks() {
        fftw_destroy_plan(plan);
        fftw_free(data);
    }
    FftwBlocks(const FftwBlocks&) = delete;
    FftwBlocks& operator=(const FftwBlocks&) = delete;
};

void coder(benchmark::State& state) {
    const ThreadCountGuard one_thread(1);  // the coder on one thread, as its goal is set
    const std::vector<std::uint8_t> picture = test_picture(side, side);
    std::vector<std::uint8_t> copy(picture.size());
    const DctParameters parameters{8, 64, 16};
    time_against(
        state,
        [&] {
            auto results = dct_code({picture, side, side}, parameters);
            benchmark::DoNotOptimize(results);
        },
        [&] {
            std::memcpy(copy.data(), picture.data(), picture.size());
            benchmark::DoNotOptimize(copy.data());
        },
        "memcpy", {}, {picture, copy});
    state.SetLabel("2048 x 2048, N 8, K 64, step 16");
}

void forward(benchmark::State& state) {
    const std::vector<std::uint8_t> pixels = picture_blocks(test_picture(side, side));
    std::vector<double> coefficients(pixels.size());
    FftwBlocks fftw(FFTW_REDFT10);
    time_against(
        state,
        [&] {
            dct_forward_blocks(n, pixels, coefficients);
            benchmark::DoNotOptimize(coefficients.data());
        },
        [&] {
            fftw_execute(fftw.plan);
            benchmark::DoNotOptimize(fftw.data);
        },
        "fftw",
        [&] {
            for (std::size_t i = 0; i < pixels.size(); ++i) fftw.data[i] = double(int(pixels[i]) - 128);
        });
    state.SetLabel("2048 x 2048 in 8 x 8 blocks, DCT-II");
}

void inverse(benchmark::State& state) {
    const std::vector<std::uint8_t> pixels = picture_blocks(test_picture(side, side));
    std::vector<double> coefficients(pixels.size());
    dct_forward_blocks(n, pixels, coefficients);
    for (double& f : coefficients) f = std::round(f / 16.0) * 16.0;
    std::vector<std::uint8_t> decoded(pixels.size());
    FftwBlocks fftw(FFTW_REDFT01);
    time_against(
        state,
        [&] {
            dct_inverse_blocks(n, coefficients, decoded);
            benchmark::DoNotOptimize(decoded.data());
        },
        [&] {
            fftw_execute(fftw.plan);
            benchmark::DoNotOptimize(fftw.data);
        },
        "fftw", [&] { std::memcpy(fftw.data, coefficients.data(), coefficients.size() * sizeof(double)); });
    state.SetLabel("2048 x 2048 in 8 x 8 blocks, DCT-III");
}

}  // namespace

BENCHMARK(coder)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(forward)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(inverse)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
