// tovtool vectors as a process, and the motion demo's committed data: the
// test sequences, their generator and the vector files made from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "motion_search.h"
#include "test_support.h"
#include "tovtool_process.h"
#include "tov_file.h"
#include "vector_file.h"

namespace {

const std::string sequences_dir = std::string(DATA_DIR) + "/sequences";
const std::string vectors_dir = std::string(DATA_DIR) + "/vectors";

// The first 512 bytes of a file's bytes.
TovHeader header_of(const std::vector<std::uint8_t>& bytes) {
    TovHeader header{};
    // Copies header.size() bytes without a length check, so callers must first assert that the
    // file is long enough, as both tests that use it do.
    std::copy_n(bytes.begin(), header.size(), header.begin());
    return header;
}

// A stacked sequence of `count` frames of C x R: each frame the previous one
// moved by a step of its own, so that the vectors differ from step to step.
std::vector<std::uint8_t> moving_frames(int C, int R, int count) {
    // Frame 0 is plain noise. Noise gives each block a pattern of its own, so a full search has
    // one clear best match instead of many equal ones.
    std::vector<std::uint8_t> frames = noise_bytes(std::size_t(C * R), 5);
    const std::pair<int, int> steps[] = {{2, -1}, {-3, 2}, {1, 3}, {-2, -2}};
    for (int f = 1; f < count; ++f) {
        // The four steps repeat: frame 1 moves by (2, -1), frame 4 by (-2, -2), and frame 5 would
        // move by (2, -1) again.
        const auto [sx, sy] = steps[(f - 1) % 4];
        const std::size_t previous = std::size_t((f - 1) * C * R);
        // The new frame starts as fresh noise, and pixels whose source lies outside the previous
        // frame keep it. With the step (2, -1) and C = 40, that is columns 38 and 39 and row 0.
        auto next = noise_bytes(std::size_t(C * R), std::uint32_t(f));
        // Pixel (x, y) is taken from (x + sx, y + sy) of the previous frame, so a block's vector
        // points back to its source and equals (sx, sy) itself, not its negative.
        for (int y = 0; y < R; ++y)
            for (int x = 0; x < C; ++x)
                if (x + sx >= 0 && x + sx < C && y + sy >= 0 && y + sy < R)
                    next[std::size_t(y * C + x)] = frames[previous + std::size_t((y + sy) * C + x + sx)];
        // This append may move the vector's storage, which is why the previous frame is addressed
        // by an offset and not by an iterator or pointer.
        frames.insert(frames.end(), next.begin(), next.end());
    }
    return frames;
}

// Pairs frame k with frame k + 1 as views into `frames`, with no copy: the vector must outlive the
// pair. Frame k + 1 must exist, so four frames allow k from 0 to 2.
FramePair frame_pair(const std::vector<std::uint8_t>& frames, int C, int R, int k) {
    const std::size_t size = std::size_t(C * R);
    return {std::span(frames).subspan(std::size_t(k) * size, size),
            std::span(frames).subspan(std::size_t(k + 1) * size, size), C, R};
}

TEST(TovtoolVectors, WritesEachStepsSearchInRowsOfSignedBytes) {
    // 40 x 21 frames: 8 x 8 blocks make 5 x 3 of them, the last row cut short.
    constexpr int C = 40, R = 21, W = 5, B = 3;
    TempDir dir;
    const auto frames = moving_frames(C, R, 4);
    write_bytes(dir.file("seq.TOV"), tov_bytes(C, R, frames));
    // The names go to the command line and the settings to search_motion, so the two columns must
    // describe the same search. The loop passes settings.range to both but writes the block size 8
    // out in the arguments.
    const std::pair<const char*, SearchSettings> cases[] = {
        {"brute", {SearchMethod::brute_force, 8, 5}},
        {"one-at-a-time", {SearchMethod::one_at_a_time, 8, 5}},
        {"n-step", {SearchMethod::n_step, 8, 2}},
    };
    for (const auto& [method, settings] : cases) {
        auto result = tovtool({"vectors", "--method", method, "--range", std::to_string(settings.range), "--block", "8",
                               dir.file("seq.TOV"), dir.file("v.TOV")});
        ASSERT_EQ(result.status, 0) << result.err;
        const auto bytes = read_bytes(dir.file("v.TOV"));
        // A step takes 2 * B rows of W bytes, first the dx rows and then the dy rows. Here that is
        // 5 * 2 * 3 = 30 bytes a step, and 512 + 90 = 602 bytes for the three steps between four
        // frames.
        ASSERT_EQ(bytes.size(), 512u + W * 2 * B * 3) << method;
        EXPECT_EQ(header_of(bytes), tov_header_for({W, 2 * B * 3}));
        for (int k = 0; k < 3; ++k) {
            // The expected vectors come from the same search called in this process, so this loop
            // checks the tool's options and file layout. Whether the search itself is right is
            // checked by the brute-force part below.
            auto field = search_motion(frame_pair(frames, C, R, k), settings);
            ASSERT_TRUE(field);
            for (int j = 0; j < B; ++j)
                for (int i = 0; i < W; ++i) {
                    // The cast restores the sign: byte 255 is -1. For k = 1, j = 2, i = 3, dx is
                    // at 512 + (6 + 2) * 5 + 3 = 555 and dy, B rows further on, at 570.
                    const auto dx = std::int8_t(bytes[std::size_t(512 + (2 * k * B + j) * W + i)]);
                    const auto dy = std::int8_t(bytes[std::size_t(512 + (2 * k * B + B + j) * W + i)]);
                    EXPECT_EQ((MotionVector{dx, dy}), field->at(i, j))
                        << method << " step " << k << " block " << i << "," << j;
                }
        }
        // One line per step after the heading, with the found vectors' SAD below the zero vectors'.
        EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 4) << result.out;
        // Steps are numbered from 0, so a line that begins with 2 is the row of the third and last
        // step.
        EXPECT_NE(result.out.find("\n2 "), std::string::npos) << result.out;
    }
    // The brute-force vectors of this sequence are its steps' motion.
    auto brute = tovtool(
        {"vectors", "--method", "brute", "--range", "3", "--block", "8", dir.file("seq.TOV"), dir.file("b.TOV")});
    // A range of 3 is just enough, as the largest component among the three steps used is 3.
    ASSERT_EQ(brute.status, 0) << brute.err;
    auto file = tov_open(dir.file("b.TOV"));
    ASSERT_TRUE(file);
    // Block (2, 1) covers columns 16 to 23 and rows 8 to 15. Under all three steps its sources
    // stay within 40 x 21, so it is an exact copy and costs nothing at the true motion. Blocks at
    // the edge hold fresh noise and need not find it.
    EXPECT_EQ(read_vector_step(*file, 0, B).at(2, 1), (MotionVector{2, -1}));
    EXPECT_EQ(read_vector_step(*file, 1, B).at(2, 1), (MotionVector{-3, 2}));
    EXPECT_EQ(read_vector_step(*file, 2, B).at(2, 1), (MotionVector{1, 3}));
}

TEST(TovtoolVectors, FramesChoosesTheStepsAndMissingFramesReadWhite) {
    constexpr int C = 32, R = 16;
    TempDir dir;
    write_bytes(dir.file("seq.TOV"), tov_bytes(C, R, moving_frames(C, R, 3)));
    // The sequence holds frames 0 to 2, so --frames 4 asks for two frames past its end. A 32 x 16
    // frame has 2 x 1 blocks of 16, hence 4 bytes a step and 512 + 16 = 528 bytes for four steps.
    for (const auto& [last, steps] : {std::pair{"1", 1}, std::pair{"2", 2}, std::pair{"4", 4}}) {
        auto result = tovtool({"vectors", "--method", "n-step", "--range", "2", "--block", "16", "--frames", last,
                               dir.file("seq.TOV"), dir.file("v.TOV")});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(read_bytes(dir.file("v.TOV")).size(), 512u + 2 * 2 * 1 * std::size_t(steps)) << last;
    }
    // Step 3 compares two white frames: nothing moves.
    auto file = tov_open(dir.file("v.TOV"));
    // The file left here is that of the loop's last round, the only one with a step 3. Reordering
    // the cases would break the check below.
    ASSERT_TRUE(file);
    // Between two equal flat frames every candidate costs the same, so this also fixes how ties
    // end: the default vector is kept.
    EXPECT_EQ(read_vector_step(*file, 3, 1).vectors, std::vector<MotionVector>(2));
}

TEST(TovtoolVectors, RefusesBadArgumentsAndShortSequences) {
    TempDir dir;
    write_bytes(dir.file("seq.TOV"), tov_bytes(16, 16, moving_frames(16, 16, 2)));
    write_bytes(dir.file("one.TOV"), tov_bytes(16, 16, moving_frames(16, 16, 1)));
    const std::string seq = dir.file("seq.TOV"), out = dir.file("out.TOV");
    // Each case's options, then its files: SEQ.TOV and OUT.TOV unless it names others.
    struct Case {
        // Status 2 is for a command line that is refused, status 1 for a well-formed one whose
        // input file cannot be used.
        int status;
        std::string message;
        std::string options;
        std::vector<std::string> files = {};
    };
    const std::string good = "--method brute --range 8 --block 16";
    // The upper limit of --range depends on the method, 10 for brute and one-at-a-time but 4 for
    // n-step, so both limits are tried with their own message.
    const Case cases[] = {
        {2, "--method is needed", "--range 8 --block 16"},
        {2, "--method must be brute, one-at-a-time or n-step", "--method diamond --range 8 --block 16"},
        {2, "--range is needed", "--method brute --block 16"},
        {2, "--range must be a whole number from 1 to 10", "--method brute --range 0 --block 16"},
        {2, "--range must be a whole number from 1 to 10", "--method one-at-a-time --range 11 --block 4"},
        {2, "--range must be a whole number from 1 to 4", "--method n-step --range 5 --block 16"},
        {2, "--range must be a whole number from 1 to 4", "--method n-step --range x --block 16"},
        {2, "--block is needed", "--method brute --range 8"},
        {2, "--block must be 4, 8 or 16, not '12'", "--method brute --range 8 --block 12"},
        {2, "--frames must be a whole number from 1 to 99", good + " --frames 0"},
        {2, "expected SEQ.TOV and OUT.TOV", good, {seq}},
        {1, "holds 1 whole frame of 16 x 16; a motion search needs at least 2", good, {dir.file("one.TOV"), out}},
        {1, "missing.TOV: cannot open it", good, {dir.file("missing.TOV"), out}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"vectors"};
        // The options are split at white space, so no case can hold an empty value or one with a
        // blank in it.
        std::istringstream words(c.options);
        for (std::string word; words >> word;) arguments.push_back(word);
        // An empty list stands for the usual two files. A case that tests a missing file name must
        // therefore list the names it does give, as the one with {seq} alone does.
        const std::vector<std::string> files = c.files.empty() ? std::vector<std::string>{seq, out} : c.files;
        arguments.insert(arguments.end(), files.begin(), files.end());
        auto result = tovtool(arguments);
        EXPECT_EQ(result.status, c.status) << c.message << ": " << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // OUT.TOV is not removed between cases, so if one refused run wrote it, each later case
        // would fail here too. The first failure is the one to look at.
        EXPECT_FALSE(file_exists(out)) << c.message << ": nothing is written";
    }
    auto help = tovtool({"vectors", "--help"});
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the start, so this asks that the help begins with
    // the usage line.
    EXPECT_EQ(help.out.rfind("usage: tovtool vectors --method brute|one-at-a-time|n-step", 0), 0u) << help.out;
    EXPECT_NE(tovtool({"--help"}).out.find("  vectors "), std::string::npos);
}

// --- The committed data -------------------------------------------------------

constexpr int side = 256, frame_count = 10, steps = frame_count - 1;
// The stems of the sequence files. Their capitalised first letters begin the names of the vector
// files, so a new sequence needs an initial other than T, M, C or S.
const char* const sequence_names[] = {"trevor", "miss", "car", "split"};

// What ties a committed vector file to the command that makes it: the letter in its file name, the
// --method word and the --range value.
struct MethodFile {
    char letter;
    const char* name;
    int range;
};
// Brute force must stay first, because the cost comparison below measures the other methods
// against its results. The remake test also picks rows by index.
constexpr MethodFile method_files[] = {{'B', "brute", 8}, {'O', "one-at-a-time", 8}, {'N', "n-step", 3}};

std::string vector_file_path(const char* sequence, char method, int block) {
    // trevor, 'B' and 16 give TB_8_16.TOV. The 8 is fixed text, also for the n-step files, whose
    // range is 3. The cast is needed because toupper returns an int, which cannot be added to a
    // string.
    return vectors_dir + "/" + char(std::toupper(sequence[0])) + method + "_8_" + std::to_string(block) + ".TOV";
}

TEST(MotionData, SequencesHoldTenFramesOf256By256ThatMove) {
    for (const char* name : sequence_names) {
        const auto bytes = read_bytes(sequences_dir + "/" + name + ".TOV");
        ASSERT_EQ(bytes.size(), 512u + std::size_t(frame_count) * side * side) << name;
        EXPECT_EQ(header_of(bytes), tov_header_for({side, side})) << name;
        for (int f = 0; f + 1 < frame_count; ++f) {
            const auto frame = bytes.begin() + 512 + std::ptrdiff_t(f) * side * side;
            // Compares frame f with the one right after it. The loop stops at f = 8, since frame 9
            // has no successor, and the asserted size of 512 + 655360 bytes keeps both ranges
            // inside the file.
            EXPECT_FALSE(std::equal(frame, frame + side * side, frame + side * side)) << name << " frame " << f;
        }
    }
}

TEST(MotionData, VectorFilesHaveTheirCountsAndBruteForceIsNeverBeaten) {
    for (const char* name : sequence_names) {
        const auto frames = read_bytes(sequences_dir + "/" + name + ".TOV");
        ASSERT_EQ(frames.size(), 512u + std::size_t(frame_count) * side * side) << name;
        // The header is cut off because frame_pair counts frames from the first byte of what it is
        // given.
        const std::vector<std::uint8_t> pixels(frames.begin() + 512, frames.end());
        // All three sizes divide 256, so there are no partial blocks: 64, 32 or 16 each way. At 16
        // a file holds 512 + 16 * 32 * 9 = 5120 bytes.
        for (int block : {4, 8, 16}) {
            const int W = side / block, B = side / block;
            // One cost per step, written in the brute-force round and read in the later ones. It
            // starts at zero, so if another method came first, its comparison would pass without
            // testing anything.
            std::vector<std::uint64_t> brute_cost(steps);
            for (const MethodFile& method : method_files) {
                const std::string path = vector_file_path(name, method.letter, block);
                ASSERT_EQ(read_bytes(path).size(), 512u + std::size_t(W) * 2 * B * steps) << path;
                auto file = tov_open(path);
                ASSERT_TRUE(file) << path;
                EXPECT_EQ(tov_columns(*file), W);
                EXPECT_EQ(tov_rows(*file), 2 * B * steps);
                // With a range of 3 the n-step search moves by 4, 2 and 1 at most, 7 in all. The
                // other two methods may use their full range of 8.
                const int reach = method.letter == 'N' ? 7 : 8;
                for (int k = 0; k < steps; ++k) {
                    const VectorField field = read_vector_step(*file, k, B);
                    // The results are gathered so that a step makes one assertion and not one for
                    // each block, of which there are 4096 at block size 4.
                    bool fits = true;
                    for (int j = 0; j < B; ++j)
                        for (int i = 0; i < W; ++i) {
                            const MotionVector v = field.at(i, j);
                            fits &= keeps_inside(block_rect(side, side, block, i, j), v, side, side) &&
                                    std::abs(v.dx) <= reach && std::abs(v.dy) <= reach;
                        }
                    // Asserted before the costs are taken, so field_sad gets only vectors that
                    // keep their blocks inside the frame.
                    ASSERT_TRUE(fits) << path << " step " << k;
                    const FramePair pair = frame_pair(pixels, side, side, k);
                    const std::uint64_t cost = field_sad(pair, block, field);
                    // The zero vector is always open to a search, so a result that costs more than
                    // standing still is wrong for any method.
                    EXPECT_LE(cost, field_sad(pair, block, zero_vectors(side, side, block))) << path << " step " << k;
                    // Brute force tries every vector in its range, and the other methods reach no
                    // further than 8, so its cost is a lower bound for theirs.
                    if (method.letter == 'B')
                        brute_cost[std::size_t(k)] = cost;
                    else
                        EXPECT_GE(cost, brute_cost[std::size_t(k)]) << path << " step " << k;
                }
            }
        }
    }
}

TEST(MotionData, GeneratorRemakesTheCommittedSequences) {
    // One still stands for the whole set: without it the test is skipped, not failed.
    if (!file_exists(std::string(STILLS_DIR) + "/astronaut.png")) GTEST_SKIP() << "source stills not present";
    // Two runs into separate directories tell two failures apart: a generator that is not
    // repeatable, and one that is but no longer matches the committed data.
    TempDir first, second;
    ASSERT_EQ(run_process({MAKE_SEQUENCES_PATH, STILLS_DIR, first.path()}).status, 0);
    ASSERT_EQ(run_process({MAKE_SEQUENCES_PATH, STILLS_DIR, second.path()}).status, 0);
    for (const char* name : sequence_names) {
        const std::string file = std::string(name) + ".TOV";
        const auto made = read_bytes(first.file(file));
        // Without this check, two runs that both yielded nothing would compare as equal.
        EXPECT_FALSE(made.empty()) << name;
        EXPECT_EQ(made, read_bytes(second.file(file))) << name;
        EXPECT_EQ(made, read_bytes(sequences_dir + "/" + file)) << name << " differs from data/sequences";
    }
}

TEST(MotionData, TovtoolRemakesCommittedVectorFiles) {
    // One block size per method, each on another sequence.
    const struct {
        const char* sequence;
        // A copy of a row of method_files, so the letter, the word and the range stay together.
        // The indexes below rely on that table's order: brute, one-at-a-time, n-step.
        MethodFile method;
        int block;
    } cases[] = {{"trevor", method_files[0], 16}, {"miss", method_files[1], 8}, {"split", method_files[2], 4}};
    TempDir dir;
    for (const auto& c : cases) {
        auto result =
            tovtool({"vectors", "--method", c.method.name, "--range", std::to_string(c.method.range), "--block",
                     std::to_string(c.block), sequences_dir + "/" + c.sequence + ".TOV", dir.file("v.TOV")});
        ASSERT_EQ(result.status, 0) << result.err;
        const std::string committed = vector_file_path(c.sequence, c.method.letter, c.block);
        // The comparison covers the whole file, header included. Each round writes v.TOV again,
        // and the status check above ensures that the bytes are from this round's run.
        EXPECT_EQ(read_bytes(dir.file("v.TOV")), read_bytes(committed)) << committed;
    }
}

}  // namespace
