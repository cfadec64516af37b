// The JPEG encoder on a 2048 x 2048 picture at Q 75 with the standard
// tables, against libjpeg-turbo's TurboJPEG compressor (tjCompress2,
// greyscale, the same quality, its default accurate integer DCT, in memory),
// one thread. Ratio of medians measured in turn in one run.
//
// The picture is a real one: a test image tiled with every other copy
// mirrored, so that no seam makes edges that the image itself lacks.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "jpeg_codec.h"
#include "parallel.h"
#include "tov_file.h"

namespace {

constexpr int side = 2048;

void encode(benchmark::State& state) {
    const ThreadCountGuard one_thread(1);  // against one thread of the other library
    const std::vector<std::uint8_t> picture = tiled_test_image(std::string(DATA_DIR) + "/lena200.TOV", side);
    const JpegOptions options{75, false};
    tjhandle compressor = tjInitCompress();
    std::size_t ours_bytes = 0;
    unsigned long theirs_bytes = 0;
    time_against(
        state,
        [&] {
            auto file = jpeg_encode({picture, side, side}, options);
            if (!file) state.SkipWithError(file.error().c_str());
            else ours_bytes = file->size();
            benchmark::DoNotOptimize(file);
        },
        [&] {
            unsigned char* file = nullptr;
            unsigned long size = 0;
            if (tjCompress2(compressor, picture.data(), side, 0, side, TJPF_GRAY, &file, &size, TJSAMP_GRAY, 75, 0) != 0)
                state.SkipWithError(tjGetErrorStr2(compressor));
            theirs_bytes = size;
            benchmark::DoNotOptimize(file);
            tjFree(file);
        },
        "turbojpeg", {}, {picture});
    tjDestroy(compressor);
    state.counters["ours_bytes"] = double(ours_bytes);
    state.counters["turbojpeg_bytes"] = double(theirs_bytes);
    state.SetLabel("2048 x 2048 (lena200 tiled), Q 75, standard tables");
}

}  // namespace

BENCHMARK(encode)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
