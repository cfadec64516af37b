// The motion searches, the motion step and its figures at 1, 2, 3 and 8
// threads, on both paths: the same vectors, frames and sums at every count.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

#include "coder_paths.h"
#include "motion_figures.h"
#include "motion_search.h"
#include "motion_step.h"
#include "test_support.h"
#include "threads_support.h"

namespace {

// The odd sizes and a wider frame; under ThreadSanitizer, which runs many
// times slower, only the largest odd size and the wider frame, those the
// chunks cut into several pieces, and fewer settings (the `thorough` ones
// are left out there).
std::vector<PictureSize> sizes_with(std::optional<PictureSize> wider) {
    std::vector<PictureSize> sizes;
    if (under_thread_sanitizer)
        sizes.push_back({257, 130});
    else
        sizes.assign(odd_sizes.begin(), odd_sizes.end());
    if (wider) sizes.push_back(*wider);
    return sizes;
}

// Two frames of one textured picture, the current one moved by (3, 2) with
// noise of its own, so that the vectors vary from block to block.
struct Frames {
    std::vector<std::uint8_t> reference, current;
    PictureSize size;

    explicit Frames(PictureSize size) : size(size) {
        const PictureSize larger{size.columns + 3, size.rows + 2};
        const std::vector<std::uint8_t> picture = textured_picture(larger), noise = textured_picture(size, 11);
        for (int y = 0; y < size.rows; ++y)
            for (int x = 0; x < size.columns; ++x) {
                const std::size_t at = std::size_t(y) * std::size_t(larger.columns) + std::size_t(x);
                const std::size_t moved = at + 2 * std::size_t(larger.columns) + 3;
                const int wobble = noise[std::size_t(y) * std::size_t(size.columns) + std::size_t(x)] / 32;
                reference.push_back(picture[at]);
                current.push_back(std::uint8_t(std::min(255, picture[moved] + wobble)));
            }
    }
    FramePair pair() const { return {reference, current, size.columns, size.rows}; }
};

std::vector<MotionVector> searched(const Frames& frames, SearchSettings settings) {
    auto field = search_motion(frames.pair(), settings);
    EXPECT_TRUE(field.has_value());
    return field ? field->vectors : std::vector<MotionVector>{};
}

// A search's chunks are block rows by the count of pixels it compares: the
// full search has several on the larger odd sizes, the cheap searches only
// on the wider frame, in counts that do not divide the block rows.
TEST(MotionThreads, EverySearchFindsTheSameVectors) {
    struct Case {
        SearchSettings settings;
        bool odd_sizes_only;
        bool thorough;
    };
    const Case cases[] = {{{SearchMethod::brute_force, 4, 8}, true, false},
                          {{SearchMethod::brute_force, 7, 5}, true, true},
                          {{SearchMethod::brute_force, 16, 8}, true, true},
                          {{SearchMethod::one_at_a_time, 4, 8}, false, false},
                          {{SearchMethod::n_step, 4, 3}, false, false},
                          {{SearchMethod::n_step, 5, 7}, false, true}};
    for (const Case& c : cases) {
        if (c.thorough && under_thread_sanitizer) continue;
        for (PictureSize size : sizes_with(c.odd_sizes_only ? std::nullopt : std::optional<PictureSize>({1031, 200}))) {
            const Frames frames(size);
            const std::string what = "method " + std::to_string(int(c.settings.method)) + " block " +
                                     std::to_string(c.settings.block_size) + " range " +
                                     std::to_string(c.settings.range) + " at " + size_name(size);
            on_both_paths([&] {
                expect_same_at_every_thread_count([&] { return searched(frames, c.settings); }, what);
            });
        }
    }
}

// All of a step's results and its sums, in one comparable value.
struct StepResult {
    std::vector<std::uint8_t> prediction, difference, displaced, shown, horizontal, vertical;
    std::vector<std::uint8_t> pass_difference, pass_shown;  // difference_pass on its own
    MotionSums sums;

    bool operator==(const StepResult& other) const {
        return prediction == other.prediction && difference == other.difference && displaced == other.displaced &&
               shown == other.shown && horizontal == other.horizontal && vertical == other.vertical &&
               pass_difference == other.pass_difference && pass_shown == other.pass_shown &&
               sums.frame_difference == other.sums.frame_difference &&
               sums.displaced_difference == other.sums.displaced_difference && sums.pixels == other.sums.pixels;
    }
};

// Step 1 of three frames, with vectors of -12..12 from a file two bytes wider
// than the block columns (the blocks at the edges reach outside the frame).
StepResult stepped(const std::vector<std::uint8_t>& frames, ImageSize frame, int block, TovFile& vectors,
                   const GreyTable& table) {
    const std::size_t n = frame.pixels();
    StepResult r{std::vector<std::uint8_t>(n), std::vector<std::uint8_t>(n), std::vector<std::uint8_t>(n),
                 std::vector<std::uint8_t>(n), std::vector<std::uint8_t>(tov_columns(vectors) + std::size_t(frame.columns)),
                 {}, std::vector<std::uint8_t>(n), std::vector<std::uint8_t>(n), {}};
    r.vertical = r.horizontal;
    compute_motion_step(frames, frame, block, 1, vectors, r.horizontal, r.vertical, table,
                        {r.prediction, r.difference, r.displaced, r.shown});
    const std::span<const std::uint8_t> all(frames);
    difference_pass(all.subspan(n, n), all.subspan(2 * n, n), table, r.pass_difference, r.pass_shown);
    r.sums = motion_step_sums(all.subspan(n, n), r.prediction, all.subspan(2 * n, n));
    return r;
}

// The step's chunks are groups of block rows of about 2^17 pixels and its
// sums pieces of 2^17 pixels: several of each on the wider frame, the last
// one short.
TEST(MotionThreads, TheStepGivesTheSameFramesAndSums) {
    GreyTable shuffled = identity_grey_table();
    std::mt19937 random(5);
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    // The display table is the identity's mask path again: thorough.
    const std::vector<GreyTable> tables = under_thread_sanitizer
                                              ? std::vector<GreyTable>{identity_grey_table(), shuffled}
                                              : std::vector<GreyTable>{identity_grey_table(), display_grey_table(), shuffled};
    const std::vector<int> blocks = under_thread_sanitizer ? std::vector<int>{5} : std::vector<int>{4, 5, 16};
    for (PictureSize size : sizes_with(PictureSize{1031, 150}))
        for (int block : blocks) {
            const ImageSize frame{size.columns, size.rows};
            std::vector<std::uint8_t> frames;
            for (std::uint32_t seed : {3u, 4u, 5u}) {
                const std::vector<std::uint8_t> picture = textured_picture(size, seed);
                frames.insert(frames.end(), picture.begin(), picture.end());
            }
            const int columns = block_columns(frame, block) + 2, rows = block_rows(frame, block);
            std::vector<std::uint8_t> components(std::size_t(columns) * std::size_t(4 * rows));
            for (auto& component : components) component = std::uint8_t(std::int8_t(int(random() % 25) - 12));
            TempDir dir;
            write_bytes(dir.file("v.TOV"), tov_bytes(columns, 4 * rows, components));
            auto vectors = tov_open(dir.file("v.TOV"));
            ASSERT_TRUE(vectors && vector_file_fits(*vectors, frame, block));
            for (const GreyTable& table : tables)
                on_both_paths([&] {
                    expect_same_at_every_thread_count([&] { return stepped(frames, frame, block, *vectors, table); },
                                                      "block " + std::to_string(block) + " at " + size_name(size) +
                                                          " table " + std::to_string(&table - tables.data()));
                });
        }
}

}  // namespace
