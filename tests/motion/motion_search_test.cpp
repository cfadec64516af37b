/*
 * Checks block motion search against slow searches written straight from each method's rule, and
 * checks the file that stores the vectors. Seeded frames, many of them made by shifting a
 * reference, go through search_motion, which gives a field with one vector per block.
 * reference_search works out the same block's vector with plain_sad and lies_inside, and the two
 * must agree exactly, ties included. block_sad and the block grid have tests of their own, since
 * the comparisons rest on them. The last tests write vector fields to a temporary directory and
 * compare the raw bytes as well as the vectors read back.
 */
#include "motion_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "test_support.h"
#include "tov_file.h"
#include "vector_file.h"

namespace {

// The first 512 bytes of a file's bytes.
TovHeader header_of(const std::vector<std::uint8_t>& bytes) {
    TovHeader header{};
    // Copies without looking at the length, so a caller must first have made sure that the file
    // holds a whole header.
    std::copy_n(bytes.begin(), header.size(), header.begin());
    return header;
}

// Two frames of columns x rows, owned, with the view the searches take.
struct Frames {
    // The order of the members matters: frames are built below as {columns, rows, reference,
    // current}, while FramePair takes the pixels first.
    int columns = 0, rows = 0;
    std::vector<std::uint8_t> reference, current;
    FramePair pair() const { return {reference, current, columns, rows}; }
};

// Pixels lie row by row without padding, so (x, y) is at y * C + x throughout these tests.
std::vector<std::uint8_t> noise_frame(int C, int R, std::uint32_t seed) {
    return noise_bytes(std::size_t(C) * std::size_t(R), seed);
}

// Gentle waves with a little noise: costs that fall towards the true motion,
// so that the searches that follow falling costs have somewhere to go.
std::vector<std::uint8_t> smooth_frame(int C, int R, std::uint32_t seed) {
    auto frame = noise_frame(C, R, seed);
    for (int y = 0; y < R; ++y)
        for (int x = 0; x < C; ++x) {
            // The two waves keep within 128 - 100 and 128 + 100, that is 28 to 228. The noise byte
            // modulo 7, less 3, adds -3 to 3, so the clamp cuts nothing until someone raises the
            // amplitudes.
            const double wave = 128 + 60 * std::sin(0.23 * x + 0.11 * y) + 40 * std::cos(0.17 * y - 0.07 * x);
            auto& v = frame[std::size_t(y * C + x)];
            v = std::uint8_t(std::clamp(wave + (v % 7) - 3, 0.0, 255.0));
        }
    return frame;
}

// current(x, y) = reference(x + sx, y + sy) where that lies in the frame,
// other pixels fresh noise: the block at (x0, y0) is found at (x0 + sx, y0 + sy).
Frames shifted(std::vector<std::uint8_t> reference, int C, int R, int sx, int sy) {
    // The parameter is moved from here, so the loop has to read f.reference. With (sx, sy) = (3,
    // -2), current(0, 2) comes from reference(3, 0), while rows 0 and 1 and the last three columns
    // keep the noise.
    Frames f{C, R, std::move(reference), noise_frame(C, R, 99)};
    for (int y = 0; y < R; ++y)
        for (int x = 0; x < C; ++x)
            if (x + sx >= 0 && x + sx < C && y + sy >= 0 && y + sy < R)
                f.current[std::size_t(y * C + x)] = f.reference[std::size_t((y + sy) * C + x + sx)];
    return f;
}

// The whole displaced block must fit, with its end exclusive: a block 8 wide at x = 24 in 32
// columns may stay (24 + 8 = 32) but may not move right by 1.
bool lies_inside(const Frames& f, BlockRect b, MotionVector v) {
    return b.x + v.dx >= 0 && b.y + v.dy >= 0 && b.x + v.dx + b.width <= f.columns && b.y + v.dy + b.height <= f.rows;
}

// Has no bounds check, so v must pass lies_inside first. The bytes are promoted to int before the
// subtraction, which keeps negative differences intact for abs.
std::uint32_t plain_sad(const Frames& f, BlockRect b, MotionVector v) {
    std::uint32_t sum = 0;
    for (int y = b.y; y < b.y + b.height; ++y)
        for (int x = b.x; x < b.x + b.width; ++x)
            sum += std::uint32_t(std::abs(f.current[std::size_t(y * f.columns + x)] -
                                          f.reference[std::size_t((y + v.dy) * f.columns + x + v.dx)]));
    return sum;
}

// Every vector within the range that stays inside; of the cheapest, (0, 0)
// if it is one of them, otherwise the first in scan order.
MotionVector exhaustive_reference(const Frames& f, BlockRect b, int range) {
    // Holds at least the zero vector for a block of the frame and a range of 0 or more, which is
    // what makes front() below valid.
    std::vector<std::pair<std::uint32_t, MotionVector>> all;
    for (int dy = -range; dy <= range; ++dy)
        for (int dx = -range; dx <= range; ++dx)
            if (lies_inside(f, b, {dx, dy})) all.push_back({plain_sad(f, b, {dx, dy}), {dx, dy}});
    std::uint32_t lowest = all.front().first;
    for (const auto& [cost, v] : all) lowest = std::min(lowest, cost);
    // Zero has to be tried before the scan: on a flat frame every cost is 0, and the first entry
    // of the list would be a vector pointing up and to the left wherever there is room.
    if (plain_sad(f, b, {}) == lowest) return {};
    for (const auto& [cost, v] : all)
        if (cost == lowest) return v;
    return {};
}

// Passes along x, y, x, ...: step to the cheaper neighbour (the negative one
// on a tie) if it beats the vector, and keep going that way while it pays.
MotionVector one_at_a_time_reference(const Frames& f, BlockRect b, int range) {
    // Both limits count: the range bounds each component on its own, and the frame bounds the
    // displaced block. It must be asked before plain_sad, which would otherwise read outside the
    // frame.
    auto usable = [&](MotionVector v) {
        return std::abs(v.dx) <= range && std::abs(v.dy) <= range && lies_inside(f, b, v);
    };
    MotionVector v{};
    // idle counts the axes in a row that brought no move. Two of them mean that neither axis
    // improves the same vector. The loop ends because each move strictly lowers the cost.
    for (int axis = 0, idle = 0; idle < 2; axis = 1 - axis) {
        auto along = [&](MotionVector w, int by) {
            return axis == 0 ? MotionVector{w.dx + by, w.dy} : MotionVector{w.dx, w.dy + by};
        };
        int direction = 0;
        std::uint32_t best = plain_sad(f, b, v);
        // Strict comparison with -1 tried first settles ties: with 50 at v and 40 on both sides,
        // -1 is taken and +1 no longer beats it.
        for (int by : {-1, +1})
            if (usable(along(v, by)) && plain_sad(f, b, along(v, by)) < best) {
                best = plain_sad(f, b, along(v, by));
                direction = by;
            }
        // A move on one axis can open a cheaper neighbour on the other, so it resets the count and
        // both axes are tried again.
        idle = direction == 0 ? idle + 1 : 0;
        // v has not moved yet, so the first round takes the step chosen above and later rounds
        // carry on in that direction only. An equal cost stops the walk.
        while (direction != 0 && usable(along(v, direction)) &&
               plain_sad(f, b, along(v, direction)) < plain_sad(f, b, v))
            v = along(v, direction);
    }
    return v;
}

// Halving steps; of the centre and its eight neighbours, listed centre first
// and then in scan order, the first of the cheapest.
MotionVector n_step_reference(const Frames& f, BlockRect b, int steps) {
    MotionVector v{};
    // Three steps give distances 4, 2 and 1, so a component reaches 7 at most. Zero steps skip the
    // loop and leave the zero vector; the condition also avoids a shift by -1, which is undefined.
    for (int step = steps > 0 ? 1 << (steps - 1) : 0; step > 0; step >>= 1) {
        // The points are gathered around v before any is judged, so the centre stays fixed during
        // a round. Points outside the frame are dropped, not moved to its edge.
        std::vector<MotionVector> points = {v};
        for (int dy : {-step, 0, step})
            for (int dx : {-step, 0, step})
                if ((dx != 0 || dy != 0) && lies_inside(f, b, {v.dx + dx, v.dy + dy}))
                    points.push_back({v.dx + dx, v.dy + dy});
        MotionVector best = points.front();
        // Only a strictly lower cost replaces best, so the centre wins a tie with its neighbours,
        // and an earlier neighbour wins over a later one.
        for (const MotionVector& p : points)
            if (plain_sad(f, b, p) < plain_sad(f, b, best)) best = p;
        v = best;
    }
    return v;
}

// For n_step the setting's range is the number of halving steps; for the other two methods it is
// the largest component in pixels.
MotionVector reference_search(const Frames& f, BlockRect b, SearchSettings s) {
    switch (s.method) {
        case SearchMethod::brute_force:
            return exhaustive_reference(f, b, s.range);
        case SearchMethod::one_at_a_time:
            return one_at_a_time_reference(f, b, s.range);
        case SearchMethod::n_step:
            return n_step_reference(f, b, s.range);
    }
    return {};
}

const char* method_name(SearchMethod m) {
    return m == SearchMethod::brute_force ? "brute" : (m == SearchMethod::one_at_a_time ? "one-at-a-time" : "n-step");
}

struct FrameCase {
    const char* name;
    Frames frames;
};

// Sizes that are and are not multiples of the blocks, content that each
// search can follow or get lost in, and stripes that make ties.
std::vector<FrameCase> frame_cases() {
    // The pattern repeats every 2 columns and every 3 rows, so many vectors cost the same. After
    // the move by (1, 0), dx = -1 and dx = 1 match equally well away from the noise column, and
    // only the tie rules decide. The largest value is 90 + 80 = 170, which fits a byte.
    std::vector<std::uint8_t> stripes(36 * 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 36; ++x) stripes[std::size_t(y * 36 + x)] = std::uint8_t(x % 2 * 90 + y % 3 * 40);
    return {
        {"smooth 48x32 moved (3, -2)", shifted(smooth_frame(48, 32, 1), 48, 32, 3, -2)},
        {"smooth 37x23 moved (-5, 4)", shifted(smooth_frame(37, 23, 2), 37, 23, -5, 4)},
        {"noise 29x19 moved (2, 6)", shifted(noise_frame(29, 19, 3), 29, 19, 2, 6)},
        {"smooth 40x40 against other waves", {40, 40, smooth_frame(40, 40, 4), smooth_frame(40, 40, 5)}},
        {"stripes 36x20 moved (1, 0)", shifted(stripes, 36, 20, 1, 0)},
        {"flat 20x12", {20, 12, std::vector<std::uint8_t>(240, 77), std::vector<std::uint8_t>(240, 77)}},
        {"noise 5x3", shifted(noise_frame(5, 3, 6), 5, 3, -1, 1)},
    };
}

constexpr SearchMethod methods[] = {SearchMethod::brute_force, SearchMethod::one_at_a_time, SearchMethod::n_step};

TEST(BlockSad, MatchesAPlainSumForEveryWidthAndHeight) {
    const Frames f{53, 41, noise_frame(53, 41, 7), noise_frame(53, 41, 8)};
    for (int width = 1; width <= 20; ++width)
        for (int height : {1, 2, 3, 4, 7, 8, 16})
            for (const auto& [x, y, v] : {std::tuple{0, 0, MotionVector{}}, std::tuple{5, 9, MotionVector{-5, 3}},
                                          std::tuple{17, 11, MotionVector{4, -11}}}) {
                // (-5, 3) at x = 5 and (4, -11) at y = 11 bring the displaced block to the first
                // column and the first row. The largest block, 20 x 16 at (17, 11), still ends at
                // column 41 of 53.
                const BlockRect b{x, y, width, height};
                ASSERT_TRUE(lies_inside(f, b, v));
                ASSERT_EQ(block_sad(f.pair(), b, v), plain_sad(f, b, v)) << width << " x " << height << " at " << x;
            }
}

TEST(BlockGrid, BlocksCoverTheFrameOnceWithCutBlocksAtTheEdges) {
    for (const auto& [C, R, b] :
         {std::tuple{37, 23, 8}, std::tuple{256, 256, 16}, std::tuple{5, 3, 4}, std::tuple{5, 3, 16}}) {
        const int W = block_count(C, b), B = block_count(R, b);
        // Counts how many blocks hold each pixel, so a gap shows as 0 and an overlap as 2. For 37
        // x 23 in blocks of 8, the last column of blocks is 5 wide and the last row 7 high.
        std::vector<int> covered(std::size_t(C) * std::size_t(R), 0);
        for (int j = 0; j < B; ++j)
            for (int i = 0; i < W; ++i) {
                const BlockRect r = block_rect(C, R, b, i, j);
                EXPECT_EQ(r.x, i * b);
                EXPECT_EQ(r.y, j * b);
                EXPECT_TRUE(r.width >= 1 && r.height >= 1) << "no empty block";
                for (int y = r.y; y < r.y + r.height; ++y)
                    for (int x = r.x; x < r.x + r.width; ++x) ++covered[std::size_t(y * C + x)];
            }
        EXPECT_TRUE(std::all_of(covered.begin(), covered.end(), [](int n) { return n == 1; }))
            << C << " x " << R << " / " << b;
    }
}

TEST(MotionSearch, BruteForceRecoversAKnownShiftWhereverItFits) {
    // Shifts in every direction, up to the range; blocks at the edges find
    // theirs in a range cut short by the frame.
    const std::pair<int, int> shifts[] = {{3, -2}, {-5, 4}, {0, 7}, {-8, -8}, {8, 1}, {-1, 0}, {6, -7}};
    for (const auto& [C, R] : {std::pair{64, 48}, std::pair{61, 45}})
        for (const auto& [sx, sy] : shifts) {
            // A negative seed wraps modulo 2^32, which is well defined: (-5, 4) gives -151 and so
            // 4294967145.
            const Frames f = shifted(noise_frame(C, R, std::uint32_t(sx * 31 + sy)), C, R, sx, sy);
            for (int b : {4, 8, 16}) {
                // The range of 8 equals the largest component in the list of shifts; a longer
                // shift could not be found.
                auto field = search_motion(f.pair(), {SearchMethod::brute_force, b, 8});
                ASSERT_TRUE(field);
                int recovered = 0;
                for (int j = 0; j < field->block_rows; ++j)
                    for (int i = 0; i < field->block_columns; ++i) {
                        const BlockRect r = block_rect(C, R, b, i, j);
                        // Where the shifted block leaves the frame, part of the current block is
                        // fresh noise and the shift is not an allowed vector, so nothing is
                        // expected there. Where it fits, the shift costs exactly 0.
                        if (!lies_inside(f, r, {sx, sy})) continue;
                        EXPECT_EQ(field->at(i, j), (MotionVector{sx, sy}))
                            << C << " " << sx << "," << sy << " b " << b << " block " << i << "," << j;
                        ++recovered;
                    }
                // Without this the test would also pass if every block had been skipped.
                EXPECT_GT(recovered, 0);
            }
        }
}

TEST(MotionSearch, EveryMethodEqualsAPlainSearchOfItsRule) {
    for (const FrameCase& c : frame_cases())
        for (SearchMethod m : methods)
            for (int b : {4, 8, 16})
                for (int range : m == SearchMethod::n_step ? std::vector<int>{0, 1, 3} : std::vector<int>{0, 2, 8}) {
                    const SearchSettings s{m, b, range};
                    auto field = search_motion(c.frames.pair(), s);
                    ASSERT_TRUE(field);
                    // The size of the field is asserted before at(i, j) is compared, so that a
                    // wrong grid fails here and not as a mismatch of vectors.
                    ASSERT_EQ(field->block_columns, block_count(c.frames.columns, b));
                    ASSERT_EQ(field->block_rows, block_count(c.frames.rows, b));
                    for (int j = 0; j < field->block_rows; ++j)
                        for (int i = 0; i < field->block_columns; ++i)
                            ASSERT_EQ(
                                field->at(i, j),
                                reference_search(c.frames, block_rect(c.frames.columns, c.frames.rows, b, i, j), s))
                                << c.name << ", " << method_name(m) << ", b " << b << ", range " << range << ", block "
                                << i << "," << j;
                }
}

TEST(MotionSearch, EveryVectorStaysInsideWithinReachAndCostsNoMoreThanZero) {
    for (const FrameCase& c : frame_cases())
        for (SearchMethod m : methods)
            for (int b : {4, 8, 16}) {
                // Three halving steps add up to 4 + 2 + 1 = 7, whereas a range of 8 is itself the
                // reach.
                const int range = m == SearchMethod::n_step ? 3 : 8, reach = m == SearchMethod::n_step ? 7 : 8;
                auto field = search_motion(c.frames.pair(), {m, b, range});
                ASSERT_TRUE(field);
                std::uint64_t zero_total = 0, found_total = 0;
                for (int j = 0; j < field->block_rows; ++j)
                    for (int i = 0; i < field->block_columns; ++i) {
                        const BlockRect r = block_rect(c.frames.columns, c.frames.rows, b, i, j);
                        const MotionVector v = field->at(i, j);
                        EXPECT_TRUE(lies_inside(c.frames, r, v) && keeps_inside(r, v, c.frames.columns, c.frames.rows))
                            << c.name << " " << method_name(m) << " b " << b;
                        EXPECT_LE(std::max(std::abs(v.dx), std::abs(v.dy)), reach);
                        // The EXPECT above does not end the test, so a vector that points outside
                        // must be skipped before plain_sad uses it.
                        if (!lies_inside(c.frames, r, v)) continue;
                        // Zero is a candidate or the starting point of each method, and a move
                        // needs a lower cost, so no result may cost more.
                        EXPECT_LE(plain_sad(c.frames, r, v), plain_sad(c.frames, r, {}))
                            << c.name << " " << method_name(m);
                        zero_total += plain_sad(c.frames, r, {});
                        found_total += plain_sad(c.frames, r, v);
                    }
                EXPECT_EQ(field_sad(c.frames.pair(), b, *field), found_total);
                EXPECT_EQ(field_sad(c.frames.pair(), b, zero_vectors(c.frames.columns, c.frames.rows, b)), zero_total);
            }
}

TEST(MotionSearch, TheFasterSearchesFollowASmoothMotionToo) {
    // Not promised by the rules, but what they are for: on gentle waves moved
    // by (2, -3), most inner blocks of both end on the motion.
    const Frames f = shifted(smooth_frame(96, 96, 11), 96, 96, 2, -3);
    for (SearchMethod m : {SearchMethod::one_at_a_time, SearchMethod::n_step}) {
        auto field = search_motion(f.pair(), {m, 16, m == SearchMethod::n_step ? 3 : 8});
        ASSERT_TRUE(field);
        int found = 0;
        // The grid is 6 x 6 blocks, and 1 to 4 leaves out its border, where the shift may not fit.
        // Of the 16 inner blocks 10 must end on the motion, as a search that follows falling costs
        // may stop early.
        for (int j = 1; j < 5; ++j)
            for (int i = 1; i < 5; ++i) found += field->at(i, j) == MotionVector{2, -3};
        EXPECT_GE(found, 10) << method_name(m);
    }
}

TEST(MotionSearch, RefusesFramesAndSettingsOutsideItsBounds) {
    const Frames f{20, 10, noise_frame(20, 10, 1), noise_frame(20, 10, 2)};
    // The current frame has 180 bytes where 20 x 10 needs 200.
    const Frames short_one{20, 10, noise_frame(20, 10, 1), noise_frame(20, 9, 2)};
    EXPECT_FALSE(search_motion(short_one.pair(), {}));
    EXPECT_FALSE(search_motion({f.reference, f.current, 0, 10}, {}));
    // The limits on both sides: a block may be larger than the frame (256 on 20 x 10) but not 0 or
    // 257. A range ends at 127, the largest signed byte; seven halving steps reach 64 + 32 + ... +
    // 1 = 127 and an eighth would make it 255.
    const std::pair<SearchSettings, bool> cases[] = {
        {{SearchMethod::brute_force, 0, 8}, false},  {{SearchMethod::brute_force, 257, 8}, false},
        {{SearchMethod::brute_force, 256, 8}, true}, {{SearchMethod::brute_force, 4, -1}, false},
        {{SearchMethod::brute_force, 4, 127}, true}, {{SearchMethod::one_at_a_time, 4, 128}, false},
        {{SearchMethod::n_step, 4, 7}, true},        {{SearchMethod::n_step, 4, 8}, false},
    };
    for (const auto& [settings, accepted] : cases)
        EXPECT_EQ(search_motion(f.pair(), settings).has_value(), accepted)
            << method_name(settings.method) << " b " << settings.block_size << " range " << settings.range;
}

TEST(VectorFile, StepsLieInTheirRowsAsSignedBytesAndReadBack) {
    // Two steps of 3 x 2 blocks, with the extremes of a signed byte.
    const VectorField steps[] = {
        {3, 2, {{1, -1}, {-128, 127}, {0, 5}, {127, -128}, {-7, 0}, {2, 3}}},
        {3, 2, {{-2, 4}, {6, -6}, {0, 0}, {9, -9}, {-1, 1}, {-100, 100}}},
    };
    TempDir dir;
    ASSERT_TRUE(save_vector_file(dir.file("v.TOV"), steps));
    const auto bytes = read_bytes(dir.file("v.TOV"));
    ASSERT_EQ(bytes.size(), 512u + 3 * 2 * 2 * 2);
    EXPECT_EQ(header_of(bytes), tov_header_for({3, 8}));
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 3; ++i) {
                const MotionVector v = steps[k].vectors[std::size_t(j * 3 + i)];
                // A step takes four rows of 3 bytes, two for dx and then two for dy. For k = 1, j
                // = 0, i = 1 the vector is (6, -6), and its dy lies at 512 + 6 * 3 + 1 = 531 as
                // 250.
                EXPECT_EQ(bytes[std::size_t(512 + (4 * k + j) * 3 + i)], std::uint8_t(v.dx & 0xFF)) << k << j << i;
                EXPECT_EQ(bytes[std::size_t(512 + (4 * k + 2 + j) * 3 + i)], std::uint8_t(v.dy & 0xFF)) << k << j << i;
            }
    auto file = tov_open(dir.file("v.TOV"));
    ASSERT_TRUE(file);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(read_vector_step(*file, k, 2).vectors, steps[k].vectors) << k;
    // The file holds steps 0 and 1 only. A byte of 255 is -1 as a signed byte, hence (-1, -1) for
    // all six blocks.
    EXPECT_EQ(read_vector_step(*file, 2, 2).vectors, std::vector<MotionVector>(6, {-1, -1}))
        << "past the end: bytes 255";
}

TEST(VectorFile, RefusesFieldsThatDifferOrDoNotFitAHeader) {
    TempDir dir;
    // Blocks of 16 make these grids 2 x 2 and 2 x 3, which cannot share one file layout.
    const VectorField mixed[] = {zero_vectors(32, 32, 16), zero_vectors(32, 48, 16)};
    EXPECT_FALSE(save_vector_file(dir.file("a.TOV"), mixed));
    EXPECT_FALSE(save_vector_file(dir.file("b.TOV"), {}));
    // A refused save must not leave a file behind, not even an empty one.
    EXPECT_FALSE(file_exists(dir.file("a.TOV")) || file_exists(dir.file("b.TOV")));
    // Each step needs a row of blocks twice, for dx and for dy: 64 * 2 * 255 = 32640, and one more
    // step adds 128.
    EXPECT_TRUE(vector_file_header(64, 64, 255));   // 32640 rows
    EXPECT_FALSE(vector_file_header(64, 64, 256));  // 32768 rows
    EXPECT_FALSE(vector_file_header(32768, 1, 1));
}

}  // namespace
