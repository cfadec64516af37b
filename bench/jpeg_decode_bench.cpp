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
#include "tov_file.h"

namespace {

constexpr int side = 2048;

// lena200 repeated across the picture, every other copy mirrored so that
// the copies meet without an edge.
std::vector<std::uint8_t> tiled_picture() {
    auto image = load_tov_image(std::string(DATA_DIR) + "/lena200.TOV");
    if (!image) {
        std::fprintf(stderr, "%s\n", image.error().c_str());
        std::exit(1);
    }
    const int c = image->size.columns, r = image->size.rows;
    std::vector<std::uint8_t> picture(std::size_t(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int ty = y / r % 2 ? r - 1 - y % r : y % r, tx = x / c % 2 ? c - 1 - x % c : x % c;
            picture[std::size_t(y) * side + std::size_t(x)] = image->pixels[std::size_t(ty * c + tx)];
        }
    return picture;
}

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
    const std::vector<std::uint8_t> file = turbojpeg_file(tiled_picture());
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
