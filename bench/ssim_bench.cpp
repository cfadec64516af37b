// The SSIM of a coded picture against its input on squares of 256² to
// 4096², side by side with two yardsticks in the same run:
// - memcpy of the same bytes (both pictures), on one thread and on every
//   processor the process may use (scripts/bench pins this program to one
//   core: there both are one thread; threads_bench times it on them all);
// - on one thread, the five 11-tap filters alone: the same kernels down the
//   columns and along the rows of every row of the map, band by band as the
//   SSIM takes them, without the map, its sums and the chunks of rows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "parallel.h"
#include "ssim.h"
#include "ssim_kernels.h"

namespace {

struct Pictures {
    std::vector<std::uint8_t> input, decoded;
};

// The input and a coded version of it, made once per side: most pixels off
// by a little, some by much.
const Pictures& pictures(int side) {
    static std::map<int, Pictures> made;
    auto [at, fresh] = made.try_emplace(side);
    if (fresh) {
        at->second.input = test_picture(side, side);
        at->second.decoded = at->second.input;
        std::vector<std::uint8_t>& coded = at->second.decoded;
        for (std::size_t i = 0; i < coded.size(); ++i)
            if (i % 3 != 0) coded[i] = std::uint8_t(coded[i] + (i % 7 == 0 ? 60 : int(i % 5) - 2));
    }
    return at->second;
}

void run_ssim(const Pictures& p, int side) {
    auto value = ssim({p.input, side, side}, p.decoded);
    benchmark::DoNotOptimize(value);
}

std::string label(int side, int threads) {
    return std::to_string(side) + " x " + std::to_string(side) + ", " + std::to_string(threads) +
           (threads == 1 ? " thread" : " threads");
}

// range(0): the side; range(1): 1 for one thread, 0 for every processor.
void against_memcpy(benchmark::State& state) {
    const int side = int(state.range(0));
    const int threads = state.range(1) == 1 ? 1 : available_processors();
    const ThreadCountGuard guard(threads);
    const Pictures& p = pictures(side);
    std::vector<std::uint8_t> input_copy(p.input.size()), decoded_copy(p.decoded.size());
    time_against(
        state, [&] { run_ssim(p, side); },
        [&] {
            std::memcpy(input_copy.data(), p.input.data(), p.input.size());
            std::memcpy(decoded_copy.data(), p.decoded.data(), p.decoded.size());
            benchmark::DoNotOptimize(input_copy.data());
            benchmark::DoNotOptimize(decoded_copy.data());
        },
        "memcpy", {}, {p.input, p.decoded, input_copy, decoded_copy});
    state.SetLabel(label(side, threads));
}

// The filters as the SSIM runs them: bands of 256 map columns, each band's
// bytes copied out first, then row by row; here the band is the whole height.
void five_filters(const Pictures& p, int side) {
    using namespace ssim_detail;
    constexpr std::size_t band = 256;
    const std::size_t columns = std::size_t(side), map = columns - 2 * radius;
    const std::size_t width = std::min(band, map), stride = width + 2 * radius;
    const Kernels& k = kernels();
    const Taps& taps = gaussian_taps();
    std::vector<std::uint8_t> x(stride * columns), y(stride * columns);
    std::vector<double> down(quantities * stride), along(quantities * width);
    for (std::size_t left = 0; left < map; left += band) {
        const std::size_t count = std::min(band, map - left);
        for (std::size_t row = 0; row < columns; ++row) {
            std::copy_n(p.input.data() + row * columns + left, count + 2 * radius, x.data() + row * stride);
            std::copy_n(p.decoded.data() + row * columns + left, count + 2 * radius, y.data() + row * stride);
        }
        for (std::size_t r = 0; r < map; ++r) {
            const std::size_t at = (r + radius) * stride;
            k.filter_columns(x.data() + at, y.data() + at, stride, count + 2 * radius, taps, down.data(), stride);
            k.filter_row(down.data(), stride, count, taps, along.data(), width);
            benchmark::DoNotOptimize(along.data());
        }
    }
}

void against_filters(benchmark::State& state) {
    const int side = int(state.range(0));
    const ThreadCountGuard guard(1);
    const Pictures& p = pictures(side);
    time_against(
        state, [&] { run_ssim(p, side); }, [&] { five_filters(p, side); }, "filters", {}, {p.input, p.decoded});
    state.SetLabel(label(side, 1));
}

void sides(benchmark::internal::Benchmark* b, bool with_threads) {
    for (int side = 256; side <= 4096; side *= 2) {
        b->Args({side, 1});
        if (with_threads) b->Args({side, 0});
    }
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(against_memcpy)->Apply([](benchmark::internal::Benchmark* b) { sides(b, true); });
BENCHMARK(against_filters)->Apply([](benchmark::internal::Benchmark* b) { sides(b, false); });
BENCHMARK_MAIN();
