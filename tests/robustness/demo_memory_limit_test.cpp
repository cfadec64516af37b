// The demos and the viewer under an address-space limit (ulimit -v) with a
// large picture: a run shows its results or the program's memory box, and
// the program ends as the user closes it, never with an abort.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dir_config.h"
#include "test_support.h"

namespace {

// Runs the demos and Tov_View as child processes under a capped address space and judges them by
// exit status and log text. Both tests put a picture of growing side in a temporary directory,
// start the program with the limits from limited(), and read back the log named in
// VORK_AUTOMATION. That log must show exactly one of two outcomes, success or a memory box.
std::string program(const char* name) { return std::string(BIN_DIR) + "/" + name; }

// In bytes, where ulimit -v counts KiB: 204800 * 1024 = 209715200.
constexpr long long limit_bytes = 200LL << 20;  // as `ulimit -v 204800`

std::vector<std::uint8_t> large_picture(int side) {
    std::vector<std::uint8_t> pixels(std::size_t(side) * std::size_t(side));
    // A ramp that steps every 32 columns plus a multiplicative hash of the index, so the picture
    // is not flat. The cast keeps the low eight bits, so sums past 255 wrap; pixel 1 is 0 + 19 =
    // 19.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t((i % std::size_t(side)) / 32 + (i * 2654435761u >> 27));
    return tov_bytes(side, side, pixels);
}

ProcessLimits limited() {
    ProcessLimits limits;
    limits.timeout_ms = 120000;
    limits.address_space = limit_bytes;
    return limits;
}

}  // namespace

TEST(DemoMemoryLimit, AStillDemoRunShowsItsResultsOrItsMemoryBox) {
    if (!address_space_limits_work) GTEST_SKIP() << "a sanitizer's shadow memory is beyond any such limit";
    TempDir dir;
    const std::string data = dir.file("data") + "/", temp = dir.file("tmp") + "/";
    std::filesystem::create_directory(data);
    std::filesystem::create_directory(temp);
    for (const auto& entry : std::filesystem::directory_iterator(DATA_DIR))
        if (entry.path().extension() == ".TOV") std::filesystem::copy_file(entry.path(), data + entry.path().filename().string());
    // The pixels alone take 16 MiB, then 64 MiB, of the 200 MiB allowed.
    for (int side : {4096, 8192}) {
        // Must follow the copying above: copy_file fails on a target that already exists, whereas
        // this write replaces the copied picture on each pass.
        write_bytes(data + "camm200.TOV", large_picture(side));
        for (const char* demo : {"birk", "tjeld", "halvmora", "ravnes", "jpeg"}) {
            const std::string what = std::string(demo) + " " + std::to_string(side);
            // The log's name carries demo and side, so no run is judged by another's text; the
            // configuration is simply rewritten.
            const std::string config = dir.file("demo.INI"), log = dir.file(what + ".log");
            ASSERT_TRUE(write_dir_config(config, launcher_title, ConfigKeys::launcher,
                                         {std::string(BIN_DIR) + "/", data, temp}));
            const ProcessResult run = run_process(
                {program(demo), config},
                {"QT_QPA_PLATFORM=offscreen", "VORK_AUTOMATION=log=" + log + ";boxes=ok;start=log;commands=MainBox:1;close=MainBox"},
                limited());
            EXPECT_EQ(run.status, 0) << what << ": " << run.err;
            const std::string text = read_text(log);
            const bool started = text.find("start ") != std::string::npos;
            // The layer's wording, or a coder's own ("not enough memory for the JPEG encoder").
            const bool memory_box = text.find("| GlobalAllocPtr failed.") != std::string::npos ||
                                    text.find("| not enough memory for ") != std::string::npos;
            // On two bools != is exclusive or: a run that logs neither outcome fails, and so does
            // one that logs both.
            EXPECT_TRUE(started != memory_box) << what << ": " << text;
        }
    }
}

TEST(DemoMemoryLimit, TheViewerShowsThePictureOrSaysOutOfMemory) {
    if (!address_space_limits_work) GTEST_SKIP() << "a sanitizer's shadow memory is beyond any such limit";
    TempDir dir;
    for (int side : {8192, 16384}) {
        // Grey 0 throughout: a sparse file, the header's counts then a hole.
        const std::string path = dir.file(std::to_string(side) + ".TOV"), log = path + ".log";
        write_bytes(path, tov_bytes(side, side, {}));
        // Extends the file without storing pixels. Side 8192 needs 67108864 bytes, below the
        // limit; side 16384 needs 268435456, more than the whole address space allowed.
        std::filesystem::resize_file(path, 512 + std::uintmax_t(side) * std::uintmax_t(side));
        const ProcessResult run =
            run_process({program("Tov_View"), "-caption", "Big", path},
                        {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + dir.path(),
                         "VORK_AUTOMATION=log=" + log + ";boxes=ok;close=TovView"},
                        limited());
        EXPECT_EQ(run.status, 0) << side << ": " << run.err;
        const std::string text = read_text(log);
        const bool shown = text.find("window TovView shown") != std::string::npos;
        const bool memory_box = text.find("| Out of memory!") != std::string::npos;
        // Exactly one again: a window shown as well as the box fails, as does silence.
        EXPECT_TRUE(shown != memory_box) << side << ": " << text;
    }
}
