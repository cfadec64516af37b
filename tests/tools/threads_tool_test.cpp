// tovtool at several thread counts, set by --threads and by VORK_THREADS: the
// same files and the same report every time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "tovtool_process.h"

namespace {

// One command line of the tool with its files left open. Outputs must equal the number of OUT
// words, because run reads back files 1 to outputs; their order among the arguments is free, as in
// the pcm case, where OUT2 comes before OUT1.
struct ToolCase {
    std::vector<std::string> arguments;  // IN and OTHER stand for test images, OUT1.. for files written
    int outputs;
    // Only file 1 takes this extension, the later ones end in .TOV: the jpeg case writes out1.jpg
    // and out2.TOV.
    std::string first_extension = ".TOV";
};

// Both the command line and the reading back take their names from here, so the two cannot drift
// apart.
std::string output(const ToolCase& tool_case, const TempDir& dir, const std::string& tag, int k) {
    return dir.file(tag + std::to_string(k) + (k == 1 ? tool_case.first_extension : ".TOV"));
}

struct Outcome {
    ProcessResult process;
    std::vector<std::vector<std::uint8_t>> files;
};

// Fills in the file words, runs the tool and collects what it wrote. The extra words go last,
// after the file names, so options must be accepted there too.
Outcome run(const ToolCase& tool_case, const TempDir& dir, const std::string& tag,
            const std::vector<std::string>& extra, const std::vector<std::string>& environment) {
    std::vector<std::string> argv{TOVTOOL_PATH};
    for (const std::string& word : tool_case.arguments) {
        // IN and OTHER must match whole, OUT only as a prefix: "OUT2" gives stoi the text "2". An
        // argument that merely starts with OUT would make stoi throw.
        if (word == "IN") argv.push_back(std::string(DATA_DIR) + "/camm200.TOV");
        else if (word == "OTHER") argv.push_back(std::string(DATA_DIR) + "/lena200.TOV");
        else if (word.rfind("OUT", 0) == 0) argv.push_back(output(tool_case, dir, tag, std::stoi(word.substr(3))));
        else argv.push_back(word);
    }
    argv.insert(argv.end(), extra.begin(), extra.end());
    Outcome outcome{run_process(argv, environment), {}};
    for (int k = 1; k <= tool_case.outputs; ++k) outcome.files.push_back(read_bytes(output(tool_case, dir, tag, k)));
    return outcome;
}

}  // namespace

TEST(TovtoolThreads, EveryCodingIsTheSameAtEveryThreadCount) {
    const ToolCase cases[] = {
        {{"pcm", "--bits", "3", "--dither", "1", "--errors", "0.01", "--seed", "5", "--error-image", "OUT2", "IN", "OUT1"}, 2},
        {{"dpcm", "--bits", "3", "--model", "3", "--errors", "0.001", "--seed", "9", "IN", "OUT1", "OUT2"}, 2},
        {{"subsample", "--factor", "4", "--taps", "21", "IN", "OUT1"}, 1},
        {{"dct", "--block", "8", "--keep", "10", "--step", "4", "IN", "OUT1", "OUT2", "OUT3"}, 3},
        {{"jpeg", "--quality", "40", "--optimise", "IN", "OUT1", "OUT2"}, 2, ".jpg"},
        {{"subband", "--filter", "97", "--levels", "3", "--step", "8", "IN", "OUT1", "OUT2"}, 2},
        {{"vq", "--block", "4", "--bits", "6", "IN", "OUT1", "OUT2"}, 2},
        {{"spectrum", "--log", "IN", "OUT1"}, 1},
        {{"stats", "IN"}, 0},
        {{"compare", "IN", "OTHER"}, 0},
        {{"rd", "--technique", "all", "-o", "OUT1", "IN"}, 1, ".csv"},
    };
    for (const ToolCase& tool_case : cases) {
        // Each run writes the same names in a directory of its own, so that
        // the reports name the same files but for the directory.
        TempDir dir;
        // The single-threaded run is the reference for the other three. It must succeed, or runs
        // that all failed alike could pass as equal.
        const Outcome one = run(tool_case, dir, "out", {"--threads", "1"}, {});
        ASSERT_EQ(one.process.status, 0) << tool_case.arguments[0] << ": " << one.process.err;
        // The option alone, the variable alone, then both in disagreement.
        const std::pair<std::vector<std::string>, std::vector<std::string>> others[] = {
            {{"--threads", "3"}, {}}, {{}, {"VORK_THREADS=8"}}, {{"--threads", "2"}, {"VORK_THREADS=1"}}};
        int run_number = 0;
        for (const auto& [extra, environment] : others) {
            ++run_number;
            TempDir other_dir;
            const Outcome other = run(tool_case, other_dir, "out", extra, environment);
            EXPECT_EQ(other.process.status, 0) << tool_case.arguments[0] << ": " << other.process.err;
            std::string report = other.process.out;
            // Puts the first directory's path in place of this one's, so that the reports can be
            // compared as text. Each search starts again from the front, so the loop ends only if
            // the new path does not contain the old one.
            for (std::size_t at; (at = report.find(other_dir.path())) != std::string::npos;)
                report.replace(at, other_dir.path().size(), dir.path());
            EXPECT_EQ(report, one.process.out) << tool_case.arguments[0] << " run " << run_number;
            EXPECT_TRUE(other.files == one.files) << tool_case.arguments[0] << " run " << run_number;
        }
    }
}

TEST(TovtoolThreads, RefusesAThreadCountOutOfRange) {
    // 0 and 257 lie just outside the two ends of the range.
    for (const char* count : {"0", "-2", "257", "many", ""}) {
        TempDir dir;
        const ProcessResult result = tovtool({"stats", "--threads", count, std::string(DATA_DIR) + "/camm200.TOV"});
        EXPECT_EQ(result.status, 2) << count;
        EXPECT_NE(result.err.find("--threads must be a whole number from 1 to 256"), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty()) << count;
    }
}
