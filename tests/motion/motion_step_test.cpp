// One motion step against a pixel-by-pixel reading of its definition.
#include "motion_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "coder_paths.h"
#include "test_support.h"

namespace {

// The four pictures of one step, row by row and already passed through the grey table. It holds
// both the expected and the computed result, so the two can be compared member by member.
struct Step {
    std::vector<std::uint8_t> prediction, difference, displaced, shown;
};

// Every pixel on its own: its block's vector, the displaced pixel with column
// and row clamped into the frame, the differences clipped around 128.
Step reference_step(const std::vector<std::uint8_t>& earlier, const std::vector<std::uint8_t>& later, ImageSize size,
                    int block, const std::vector<int>& dx, const std::vector<int>& dy, int block_columns,
                    const GreyTable& table) {
    const std::size_t n = size.pixels();
    Step step{std::vector<std::uint8_t>(n), std::vector<std::uint8_t>(n), std::vector<std::uint8_t>(n),
              std::vector<std::uint8_t>(n)};
    // Limits the difference before adding 128, so the sum stays within a byte: -190 becomes 0 and
    // 190 becomes 255.
    auto clip = [](int d) { return std::uint8_t(128 + std::min(127, std::max(-128, d))); };
    for (int y = 0; y < size.rows; ++y)
        for (int x = 0; x < size.columns; ++x) {
            // The block's index in row order; partial blocks at the right count as whole columns.
            // In a 20 x 13 frame with blocks of 8 there are 3 columns, and pixel (17, 9) belongs
            // to block 1 * 3 + 2 = 5.
            const std::size_t b = std::size_t(y / block) * std::size_t(block_columns) + std::size_t(x / block);
            // Each pixel is clamped by itself, not the block as a whole, so a block that hangs
            // over the edge repeats the edge pixels: x = 1 with dx = -3 reads column 0.
            const int sx = std::min(size.columns - 1, std::max(0, x + dx[b]));
            const int sy = std::min(size.rows - 1, std::max(0, y + dy[b]));
            const std::size_t p = std::size_t(y) * std::size_t(size.columns) + std::size_t(x);
            const int predicted = earlier[std::size_t(sy) * std::size_t(size.columns) + std::size_t(sx)];
            // The table comes last. Differences are taken between raw greys and then looked up;
            // taking them between looked-up values would give other pictures for any table but the
            // identity.
            step.prediction[p] = table[std::size_t(predicted)];
            step.displaced[p] = table[clip(predicted - later[p])];
            step.difference[p] = table[clip(earlier[p] - later[p])];
            step.shown[p] = table[earlier[p]];
        }
    return step;
}

// Takes the generator by reference, so calls continue one sequence. Adding or moving a draw
// changes all the data after it.
std::vector<std::uint8_t> noise(std::size_t n, std::mt19937& random) {
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) b = std::uint8_t(random() & 0xFF);
    return bytes;
}

// A vector file of `steps` steps for the frame and block, from vectors per
// step (horizontal and vertical, block row by block row), `extra` bytes wider.
std::vector<std::uint8_t> vector_file(ImageSize frame, int block, const std::vector<std::vector<int>>& dx,
                                      const std::vector<std::vector<int>>& dy, int extra) {
    // The extra bytes widen each row of the file but belong to no block, so a reader must step by
    // the file's width and not by the number of blocks.
    const int columns = block_columns(frame, block) + extra, rows = block_rows(frame, block);
    std::vector<std::uint8_t> bytes;
    for (std::size_t k = 0; k < dx.size(); ++k)
        for (const auto* component : {&dx[k], &dy[k]})
            for (int j = 0; j < rows; ++j)
                for (int i = 0; i < columns; ++i)
                    bytes.push_back(i < columns - extra
                                        ? std::uint8_t((*component)[std::size_t(j * (columns - extra) + i)])
                                        : std::uint8_t(0x55));
    return tov_bytes(columns, int(dx.size()) * 2 * rows, bytes);
}

TEST(MotionStep, EqualsItsDefinitionForAnyVectorsAndTables) {
    struct Case {
        ImageSize frame;
        int block;
        int reach;  // vectors drawn from -reach..reach
    };
    // Covers blocks that divide the frame and ones that are cut, vectors up to the signed byte's
    // 127, frames one pixel high or wide, and a block larger than its frame. Many vectors point
    // outside, which exercises the clamping.
    const Case cases[] = {{{16, 16}, 4, 3}, {{20, 13}, 8, 9}, {{64, 48}, 16, 127}, {{33, 1}, 4, 40}, {{1, 7}, 16, 2}};
    GreyTable shuffled = identity_grey_table();
    std::mt19937 random(7);
    // A table in shuffled order reveals a lookup made at the wrong moment, which the identity
    // table would hide.
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (const Case& c : cases) {
        for (const GreyTable& table : {identity_grey_table(), display_grey_table(), shuffled}) {
            const std::size_t n = c.frame.pixels();
            // Three frames make two steps: step k goes from frame k to frame k + 1, so the middle
            // frame is later in one and earlier in the other.
            std::vector<std::uint8_t> frames = noise(3 * n, random);
            const int columns = block_columns(c.frame, c.block), rows = block_rows(c.frame, c.block);
            std::vector<std::vector<int>> dx(2), dy(2);
            for (int k = 0; k < 2; ++k)
                for (int b = 0; b < columns * rows; ++b) {
                    // A reach of 3 draws 0 to 6 and subtracts 3. The cast to int must come before
                    // the subtraction, or negative results would wrap as unsigned.
                    dx[std::size_t(k)].push_back(int(random() % unsigned(2 * c.reach + 1)) - c.reach);
                    dy[std::size_t(k)].push_back(int(random() % unsigned(2 * c.reach + 1)) - c.reach);
                }
            TempDir dir;
            write_bytes(dir.file("v.TOV"), vector_file(c.frame, c.block, dx, dy, 3));
            auto vectors = tov_open(dir.file("v.TOV"));
            ASSERT_TRUE(vectors && vector_file_fits(*vectors, c.frame, c.block));
            // Each buffer has room for a full row of the vector file, including the 3 extra bytes.
            // In the 1 x 7 frame that row is 4 bytes, more than the frame's width.
            std::vector<std::uint8_t> horizontal(std::size_t(std::max(c.frame.columns, columns + 3))), vertical(horizontal);
            for (int k = 0; k < 2; ++k) {
                const std::vector<std::uint8_t> earlier(frames.begin() + std::ptrdiff_t(k * n),
                                                        frames.begin() + std::ptrdiff_t((k + 1) * n));
                const std::vector<std::uint8_t> later(frames.begin() + std::ptrdiff_t((k + 1) * n),
                                                      frames.begin() + std::ptrdiff_t((k + 2) * n));
                const Step want = reference_step(earlier, later, c.frame, c.block, dx[std::size_t(k)],
                                                 dy[std::size_t(k)], columns, table);
                SCOPED_TRACE(testing::Message() << c.frame.columns << "x" << c.frame.rows << " b " << c.block << " step " << k);
                on_both_paths([&] {
                    // Made inside the callback, so each run starts from zeroed pictures and cannot
                    // pass on what another run left.
                    Step got{std::vector<std::uint8_t>(n), std::vector<std::uint8_t>(n), std::vector<std::uint8_t>(n),
                             std::vector<std::uint8_t>(n)};
                    compute_motion_step(frames, c.frame, c.block, k, *vectors, horizontal, vertical, table,
                                        {got.prediction, got.difference, got.displaced, got.shown});
                    EXPECT_EQ(got.prediction, want.prediction);
                    EXPECT_EQ(got.difference, want.difference);
                    EXPECT_EQ(got.displaced, want.displaced);
                    EXPECT_EQ(got.shown, want.shown);
                });
            }
        }
    }
}

TEST(MotionStep, ZeroVectorsAndClippedDifferences) {
    const ImageSize frame{32, 32};
    std::vector<std::uint8_t> frames(3 * frame.pixels());
    std::mt19937 random(3);
    for (auto& v : frames) v = std::uint8_t(random() & 0xFF);
    // Two pixels with known values replace the noise, to reach both ends of the clipping.
    frames[5] = 200, frames[frame.pixels() + 5] = 10;  // earlier 200, later 10
    frames[6] = 10, frames[frame.pixels() + 6] = 200;
    std::vector<std::uint8_t> prediction(frame.pixels()), difference(frame.pixels()), displaced(frame.pixels()),
        shown(frame.pixels());
    // One component for each of the four blocks across 32 columns; the same zeros serve as dx and
    // dy.
    const std::vector<std::int8_t> zero(4, 0);
    // Each call fills one row of blocks, 8 pixel rows, so four calls are needed to complete the 32
    // rows of both pictures.
    for (int j = 0; j < 4; ++j)
        predict_block_row(std::span(frames).first(frame.pixels()), std::span(frames).subspan(frame.pixels(), frame.pixels()),
                          frame, 8, j, zero, zero, identity_grey_table(), prediction, displaced);
    difference_pass(std::span(frames).first(frame.pixels()), std::span(frames).subspan(frame.pixels(), frame.pixels()),
                    identity_grey_table(), difference, shown);
    EXPECT_EQ(prediction, std::vector<std::uint8_t>(frames.begin(), frames.begin() + std::ptrdiff_t(frame.pixels())));
    // With zero vectors the prediction is the earlier frame itself, so both ways of taking the
    // difference must give the same picture.
    EXPECT_EQ(displaced, difference);
    EXPECT_EQ(difference[5], 255) << "190 clipped to 127";
    EXPECT_EQ(difference[6], 0) << "-190 clipped to -128";
    EXPECT_EQ(difference_grey(100, 100), 128);
}

TEST(MotionStep, VectorFileNamesAndWidths) {
    // The name is built from the first letter of the sequence, raised to upper case, the first
    // letter of the method, the range number and the block size. Three halving steps give the
    // number 8, the same as a range of 8.
    EXPECT_EQ(vector_file_name("/d/v/", "miss", "One at a Time", vector_range_number(false, 8), 4), "/d/v/MO_8_4.TOV");
    EXPECT_EQ(vector_file_name("/d/v/", "split", "N-Step", vector_range_number(true, 3), 16), "/d/v/SN_8_16.TOV");
    EXPECT_EQ(vector_file_name("", "trevor", "Brute Force", vector_range_number(false, 8), 8), "TB_8_8.TOV");
    EXPECT_EQ(vector_file_name("", "Trevor", "Brute Force", 8, 8), "TB_8_8.TOV") << "an upper-case name as it is";
    EXPECT_EQ(vector_file_name("", "2cats", "N-Step", 4, 8), "2N_4_8.TOV") << "a digit as it is";

    TempDir dir;
    const ImageSize frame{200, 104};  // 13 x 7 blocks of 16, the last ones partial
    EXPECT_EQ(block_columns(frame, 16), 13);
    EXPECT_EQ(block_rows(frame, 16), 7);
    // A file row needs at least one byte for each of the 13 block columns and may be wider. The 14
    // rows are one step: 7 rows of blocks, once for each component.
    for (auto [columns, fits] : {std::pair{12, false}, std::pair{13, true}, std::pair{200, true}}) {
        write_bytes(dir.file("v.TOV"), tov_bytes(columns, 14, std::vector<std::uint8_t>(std::size_t(columns) * 14)));
        EXPECT_EQ(vector_file_fits(*tov_open(dir.file("v.TOV")), frame, 16), fits) << columns;
    }
}

}  // namespace
