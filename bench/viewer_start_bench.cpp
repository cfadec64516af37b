// The viewer's start: from process start to the first painted frame of a
// 512 x 512 image, beside a minimal Qt program that shows an empty window of
// that size. Both on Qt's offscreen platform, run in turn, medians compared.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

BENCHMARK(viewer_start)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
