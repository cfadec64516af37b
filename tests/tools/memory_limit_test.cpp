// tovtool under an address-space limit (ulimit -v), where the worker threads'
// stacks and the large buffers compete for what is left: every run either
// gives the bytes it gives without the limit, or says it ran short of memory
// and ends with status 1, never with an abort.
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

constexpr long long limit_bytes = 200LL << 20;  // as `ulimit -v 204800`

std::vector<std::uint8_t> shaded_noise(int side) {
    std::vector<std::uint8_t> pixels(std::size_t(side) * std::size_t(side));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t((i % std::size_t(side)) / 64 + (i * 2654435761u >> 27));
    return pixels;
}

struct Coding {
    std::vector<std::string> options;
    std::vector<std::string> outputs;
};

ProcessResult run_coding(const Coding& coding, const std::string& input, const TempDir& dir, const std::string& tag,
                         long long address_space) {
    std::vector<std::string> argv{TOVTOOL_PATH};
    argv.insert(argv.end(), coding.options.begin(), coding.options.end());
    argv.push_back(input);
    for (const std::string& name : coding.outputs) argv.push_back(dir.file(tag + name));
    ProcessLimits limits;
    limits.address_space = address_space;
    return run_process(argv, {}, limits);
}

// Status 1 and one line of tovtool's own about memory; nothing the C++
// runtime or the C library printed on its way to an abort.
void expect_memory_message(const ProcessResult& run, const std::string& subcommand, const std::string& what) {
    EXPECT_EQ(run.status, 1) << what << ": " << run.err;
    EXPECT_EQ(run.err.rfind("tovtool " + subcommand + ": ", 0), 0u) << what << ": " << run.err;
    EXPECT_NE(run.err.find("memory"), std::string::npos) << what << ": " << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << what << ": " << run.err;
}

}  // namespace

TEST(MemoryLimit, CodersGiveTheirBytesOrSayMemoryRanShort) {
    if (!address_space_limits_work) GTEST_SKIP() << "a sanitizer's shadow memory is beyond any such limit";
    const Coding codings[] = {
        {{"pcm", "--bits", "3", "--dither", "1", "--errors", "0.01", "--seed", "5"}, {"d.TOV"}},
        {{"dpcm", "--bits", "3", "--model", "3", "--table", "camm200"}, {"d.TOV", "e.TOV"}},
        {{"jpeg", "--quality", "40"}, {"c.jpg", "d.TOV"}},
        {{"vq", "--block", "4", "--bits", "6"}, {"d.TOV", "c.TOV"}},
        {{"subsample", "--factor", "4", "--taps", "21"}, {"d.TOV"}},
    };
    TempDir dir;
    for (int side : {4096, 8192}) {
        const std::string side_name = std::to_string(side);
        const std::string input = dir.file("p" + side_name + ".TOV");
        write_bytes(input, tov_bytes(side, side, shaded_noise(side)));
        for (const Coding& coding : codings) {
            const std::string what = coding.options[0] + " " + side_name;
            const ProcessResult limited = run_coding(coding, input, dir, "limited", limit_bytes);
            if (limited.status != 0) {
                expect_memory_message(limited, coding.options[0], what);
                continue;
            }
            const ProcessResult free_run = run_coding(coding, input, dir, "free", -1);
            ASSERT_EQ(free_run.status, 0) << what << ": " << free_run.err;
            EXPECT_EQ(limited.out, free_run.out) << what;
            for (const std::string& name : coding.outputs)
                EXPECT_TRUE(read_bytes(dir.file("limited" + name)) == read_bytes(dir.file("free" + name)))
                    << what << " " << name;
        }
    }
}

TEST(MemoryLimit, ImportOfALargePngSaysMemoryRanShort) {
    if (!address_space_limits_work) GTEST_SKIP() << "a sanitizer's shadow memory is beyond any such limit";
    TempDir dir;
    QImage picture(8192, 8192, QImage::Format_Grayscale8);
    for (int y = 0; y < picture.height(); ++y) {
        uchar* line = picture.scanLine(y);
        for (int x = 0; x < picture.width(); ++x) line[x] = uchar(x + y);
    }
    const std::string png = dir.file("large.png");
    ASSERT_TRUE(picture.save(QString::fromStdString(png), "PNG"));
    // The picture's 64 MiB fit; the reader's and the writer's copies do not.
    ProcessLimits limits;
    limits.address_space = 100LL << 20;
    const ProcessResult run = run_process({TOVTOOL_PATH, "import", png, dir.file("large.TOV")}, {}, limits);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err.rfind("tovtool import: ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find("terminate"), std::string::npos) << run.err;
}
