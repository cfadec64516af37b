// Our JPEG decoder on a 2048 x 2048 file (a test image tiled, coded by
// libjpeg-turbo's tjCompress2 at quality 75 with the standard tables, one
// component) against TurboJPEG's tjDecompress2 of the same bytes to a grey
// picture in memory (its default, accurate integer transform), one thread.
// Ratio of medians measured in turn in one run.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "jpeg_decode.h"
#include "parallel.h"
#include "tov_file.h"

namespace {

constexpr int side = 2048;

std::vector<std::uint8_t> turbojpeg_file(const std::vector<std::uint8_t>& picture) {
    tjhandle handle = tjInitCompress();
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    if (tjCompress2(handle, picture.data(), side, 0, side, TJPF_GRAY, &bytes, &size, TJSAMP_GRAY, 75, 0) != 0) {
        std::fprintf(stderr, "tjCompress2: %s\n", tjGetErrorStr2(handle));
        std::exit(1);
    }
    std::vector<std::uint8_t> file(bytes, bytes + size);
    tjFree(bytes);
    tjDestroy(handle);
    return file;
}

void decode(benchmark::State& state) {
    const ThreadCountGuard one_thread(1);  // against one thread of the other library
    const std::vector<std::uint8_t> file = turbojpeg_file(tiled_test_image(std::string(DATA_DIR) + "/lena200.TOV", side));
    std::vector<std::uint8_t> theirs(std::size_t(side) * side);
    tjhandle handle = tjInitDecompress();
    JpegPicture ours;
    time_against(
        state,
        [&] {
            auto decoded = jpeg_decode(file);
            if (!decoded) {
                state.SkipWithError(decoded.error().c_str());
                return;
            }
            ours = decoded.release_value();
            benchmark::DoNotOptimize(ours.pixels.data());
        },
        [&] {
            if (tjDecompress2(handle, file.data(), file.size(), theirs.data(), side, 0, side, TJPF_GRAY, 0) != 0)
                state.SkipWithError(tjGetErrorStr2(handle));
            benchmark::DoNotOptimize(theirs.data());
        },
        "turbojpeg", {}, {file, theirs});
    tjDestroy(handle);
    state.counters["file_bytes"] = double(file.size());
    state.SetLabel("2048 x 2048, quality 75, standard tables");
}

}  // namespace

BENCHMARK(decode)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
