// The viewer's start: from process start to the first painted frame of a
// 512 x 512 image, beside a minimal Qt program that shows an empty window of
// that size. Both on Qt's offscreen platform, run in turn, medians compared.
// And a 16384 x 16384 picture, larger than the screen, against a plain read
// of its file into fresh memory: the viewer reads it once and paints it
// reduced to fit, converting only what the screen shows.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <chrono>
#include <filesystem>

#include "bench_support.h"
#include "tov_file.h"

namespace {

void viewer_start(benchmark::State& state) {
    const std::string dir = (std::filesystem::temp_directory_path() / ("vork_bench_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir + "/runtime");
    ::chmod((dir + "/runtime").c_str(), 0700);
    TovImage image;
    image.size = {512, 512};
    image.header = tov_header_for(image.size);
    image.pixels = test_picture(512, 512);
    const std::string file = dir + "/picture512.TOV";
    if (!save_tov_image(file, image)) state.SkipWithError("cannot write the test image");
    const std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + dir + "/runtime",
                                                  "VORK_AUTOMATION=quit_after_paint"};
    std::vector<double> viewer_ms, minimal_ms;
    for (auto _ : state) {
        const double v = run_and_time_ms({VIEWER_PATH, "-caption", "bench", "-xy", "10", "10", file}, environment);
        const double m = run_and_time_ms({MINIMAL_WINDOW_PATH}, environment);
        viewer_ms.push_back(v);
        minimal_ms.push_back(m);
        state.SetIterationTime((v + m) / 1000.0);
    }
    state.counters["viewer_ms"] = median(viewer_ms);
    state.counters["minimal_window_ms"] = median(minimal_ms);
    state.counters["ratio"] = median(viewer_ms) / median(minimal_ms);
    state.SetLabel("512 x 512, offscreen");
    std::filesystem::remove_all(dir);
}

// The file read whole into a fresh buffer, as a program that only reads it would.
double plain_read_ms(const std::string& file) {
    const auto start = std::chrono::steady_clock::now();
    std::FILE* stream = std::fopen(file.c_str(), "rb");
    if (!stream) return 0;
    const auto bytes = std::filesystem::file_size(file);
    std::vector<std::uint8_t> buffer(bytes);
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), stream);
    std::fclose(stream);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::DoNotOptimize(got);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void viewer_start_large(benchmark::State& state) {
    const std::string dir = (std::filesystem::temp_directory_path() / ("vork_bench_large_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir + "/runtime");
    ::chmod((dir + "/runtime").c_str(), 0700);
    constexpr int side = 16384;
    TovImage image;
    image.size = {side, side};
    image.header = tov_header_for(image.size);
    image.pixels = test_picture(side, side);
    const std::string file = dir + "/picture16384.TOV";
    if (!save_tov_image(file, image)) state.SkipWithError("cannot write the test image");
    image.pixels = {};
    const std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + dir + "/runtime",
                                                  "VORK_AUTOMATION=quit_after_paint"};
    std::vector<double> viewer_ms, read_ms;
    for (auto _ : state) {
        const double v = run_and_time_ms({VIEWER_PATH, "-caption", "bench", file}, environment);
        const double r = plain_read_ms(file);
        viewer_ms.push_back(v);
        read_ms.push_back(r);
        state.SetIterationTime((v + r) / 1000.0);
    }
    state.counters["viewer_ms"] = median(viewer_ms);
    state.counters["plain_read_ms"] = median(read_ms);
    state.counters["ratio"] = median(viewer_ms) / median(read_ms);
    state.SetLabel("16384 x 16384, offscreen");
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(viewer_start_large)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(viewer_start)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
