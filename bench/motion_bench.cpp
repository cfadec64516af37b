// The motion demo's computation: prediction, frame difference and displaced
// frame difference for 9 steps of a 256 x 256 sequence (vectors read from
// their file as the demo reads them, block sizes 4, 8 and 16), as a ratio to
// a memcpy of the same result bytes (3 x 9 frames) in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "bench_support.h"
#include "motion_step.h"

namespace {

constexpr ImageSize frame{256, 256};
constexpr int steps = 9;

// Frames of a test picture sliding by (k, k / 2), and a vector file of
// vectors within -8..8 that vary from block to block.
struct MotionInput {
    std::vector<std::uint8_t> frames;
    std::string vector_path;

    explicit MotionInput(int block) {
        const std::vector<std::uint8_t> picture = test_picture(512, 512);
        for (int f = 0; f <= steps; ++f)
            for (int y = 0; y < frame.rows; ++y)
                for (int x = 0; x < frame.columns; ++x)
                    frames.push_back(picture[std::size_t(y + 64 + f / 2) * 512 + std::size_t(x + 64 + f)]);
        char name[] = "/tmp/motion_benchXXXXXX";
        const int descriptor = mkstemp(name);
        if (descriptor >= 0) ::close(descriptor);
        vector_path = name;
        const int columns = block_columns(frame, block), rows = block_rows(frame, block);
        auto file = tov_create(vector_path, tov_header_for({columns, 2 * rows * steps}));
        std::vector<std::uint8_t> row(static_cast<std::size_t>(columns));
        for (int r = 0; r < 2 * rows * steps; ++r) {
            for (int i = 0; i < columns; ++i) row[std::size_t(i)] = std::uint8_t(std::int8_t((r * 7 + i * 3) % 17 - 8));
            tov_write_row(*file, std::uint32_t(r), row);
        }
        (void)tov_finish(*file);
    }
    ~MotionInput() { std::remove(vector_path.c_str()); }
};

void motion(benchmark::State& state, int block) {
    MotionInput input(block);
    auto vectors = tov_open(input.vector_path);
    const std::size_t size = frame.pixels();
    std::vector<std::uint8_t> predictions(size * steps), differences(size * steps), displaced(size * steps), shown(size);
    std::vector<std::uint8_t> horizontal(256), vertical(256);
    std::vector<std::uint8_t> source(3 * size * steps, 7), copy(3 * size * steps);
    const GreyTable table = display_grey_table();
    time_against(
        state,
        [&] {
            for (int k = 0; k < steps; ++k) {
                const std::size_t at = std::size_t(k) * size;
                compute_motion_step(input.frames, frame, block, k, *vectors, horizontal, vertical, table,
                                    {std::span(predictions).subspan(at, size), std::span(differences).subspan(at, size),
                                     std::span(displaced).subspan(at, size), shown});
            }
            benchmark::DoNotOptimize(displaced.data());
        },
        [&] {
            std::memcpy(copy.data(), source.data(), source.size());
            benchmark::DoNotOptimize(copy.data());
        },
        "memcpy", {}, {input.frames, predictions, differences, displaced, shown, source, copy});
    state.SetLabel("9 steps of 256 x 256, blocks " + std::to_string(block));
}

}  // namespace

BENCHMARK_CAPTURE(motion, block_4, 4)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(motion, block_8, 8)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(motion, block_16, 16)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
