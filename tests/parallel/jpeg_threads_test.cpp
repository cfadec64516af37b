#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cpu_features.h"
#include "image_metrics.h"
#include "jpeg_code.h"
#include "jpeg_decode.h"
#include "threads_support.h"

namespace {

// Besides the odd sizes, pictures of several chunks of 1024 blocks, the last
// one shorter, chunks beginning inside a block row, and a narrow picture.
constexpr std::array<PictureSize, 2> chunk_sizes{{{1000, 203}, {37, 1999}}};

// The file, the decoded picture, the error image and the bits of the rate.
std::vector<std::uint8_t> coded_bytes(const std::vector<std::uint8_t>& picture, PictureSize size, const JpegOptions& options) {
    auto results = jpeg_code({picture, size.columns, size.rows}, options);
    if (!results) {
        const std::string failure = "failed: " + results.error();
        return {failure.begin(), failure.end()};
    }
    std::vector<std::uint8_t> bytes = results->file;
    bytes.insert(bytes.end(), results->decoded.begin(), results->decoded.end());
    bytes.insert(bytes.end(), results->error.begin(), results->error.end());
    std::uint8_t bits[sizeof(double)];
    std::memcpy(bits, &results->bits_per_pixel, sizeof bits);
    bytes.insert(bytes.end(), bits, bits + sizeof bits);
    return bytes;
}

std::vector<std::uint8_t> decoded_or_failure(std::span<const std::uint8_t> file) {
    auto picture = jpeg_decode(file);
    if (picture) return picture->pixels;
    const std::string failure = "failed: " + picture.error();
    return {failure.begin(), failure.end()};
}

std::string options_name(const JpegOptions& options) {
    return "Q " + std::to_string(options.quality) + (options.optimised_tables ? " optimised" : " standard");
}

}  // namespace

TEST(JpegThreads, FileAndPicturesAreTheSameAtEveryThreadCountOnBothPaths) {
    // The extremes of the quality (Q 1: almost every block flat; Q 100:
    // long codes, many 0xFF bytes to stuff) and a middle one, with either table.
    const std::array<JpegOptions, 6> cases{{{1, false}, {1, true}, {50, true}, {75, false}, {100, false}, {100, true}}};
    std::vector<PictureSize> sizes(odd_sizes.begin(), odd_sizes.end());
    sizes.insert(sizes.end(), chunk_sizes.begin(), chunk_sizes.end());
    for (bool plain : {false, true}) {
        if (plain && under_thread_sanitizer) continue;  // the same jobs, other kernels inside the chunks
        const ForcedPlainPath path(plain);
        for (PictureSize size : sizes) {
            const std::vector<std::uint8_t> picture = textured_picture(size);
            for (std::size_t k = 0; k < cases.size(); k += under_thread_sanitizer ? 2 : 1)
                expect_same_at_every_thread_count([&] { return coded_bytes(picture, size, cases[k]); },
                                                  size_name(size) + " " + options_name(cases[k]) +
                                                      (plain ? " plain" : " AVX2"));
        }
    }
}

TEST(JpegThreads, ChunksJoinIntoAFileThatDecodesToThePicture) {
    // Every thread count agreeing is not enough: a chunk's first DC
    // difference taken from the wrong block, or pieces joined at the wrong
    // bit, would agree too, and spoil every block after it.
    for (PictureSize size : chunk_sizes) {
        const std::vector<std::uint8_t> picture = textured_picture(size);
        for (bool optimised : {false, true}) {
            auto results = jpeg_code({picture, size.columns, size.rows}, {90, optimised});
            ASSERT_TRUE(results.ok()) << size_name(size);
            EXPECT_GT(psnr_db(picture, results->decoded), 30.0) << size_name(size) << (optimised ? " optimised" : "");
        }
    }
}

// The entropy decoder hands the inverse 16384 blocks at a time, each job
// decoding the next round while it restores this one, in two sets of values
// used in turn. This picture's top takes two rounds and its bottom strip a
// third, in the first set of values again.
struct RoundsPicture {
    static constexpr int columns = 1024, top_rows = 2048, bottom_rows = 64;
    std::vector<std::uint8_t> bottom = textured_picture({columns, bottom_rows}, 3);
    std::vector<std::uint8_t> pixels = textured_picture({columns, top_rows});
    std::vector<std::uint8_t> file;
    RoundsPicture() {
        pixels.insert(pixels.end(), bottom.begin(), bottom.end());
        ThreadCountGuard one(1);
        auto encoded = jpeg_encode({pixels, columns, top_rows + bottom_rows}, {90, true});
        if (encoded) file = *encoded;
    }
};

// Made once for the tests that share it.
const RoundsPicture& rounds_picture() {
    static const RoundsPicture picture;
    return picture;
}

TEST(JpegThreads, DecodingRoundAfterRoundIsTheSameAtEveryThreadCount) {
    const RoundsPicture& rounds = rounds_picture();
    // Every block is decoded from its own values alone, so the bottom strip,
    // decoded in the third round, is the strip coded and decoded on its own:
    // a round's blocks misplaced, or values left over from the first round,
    // would agree at every count but not with this.
    auto strip = jpeg_code({rounds.bottom, rounds.columns, rounds.bottom_rows}, {90, true});
    ASSERT_TRUE(strip.ok());
    const std::vector<std::uint8_t> decoded = decoded_or_failure(rounds.file);
    ASSERT_EQ(decoded.size(), rounds.pixels.size());
    EXPECT_TRUE(std::equal(strip->decoded.begin(), strip->decoded.end(), decoded.end() - long(strip->decoded.size())));
    for (bool plain : {false, true}) {
        if (plain && under_thread_sanitizer) continue;  // the same job on either path
        const ForcedPlainPath path(plain);
        expect_same_at_every_thread_count([&] { return decoded_or_failure(rounds.file); }, plain ? "plain" : "AVX2");
    }
}

TEST(JpegThreads, ADamagedFileFailsTheSameWayAtEveryThreadCount) {
    // Coded data cut short in the third round, and a marker in the second:
    // the failure is the entropy decoder's, met inside a job that restores
    // the round before, and told the same at every count.
    const RoundsPicture& rounds = rounds_picture();
    ASSERT_FALSE(rounds.file.empty());
    // A ramp: each block has a few AC values, and any left over would show.
    std::vector<std::uint8_t> ramp(std::size_t(rounds.columns) * 64);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = std::uint8_t(i % 512 / 2);
    auto strip = jpeg_code({ramp, rounds.columns, 64}, {90, true});
    ASSERT_TRUE(strip.ok());
    const std::vector<std::uint8_t> cut(rounds.file.begin(), rounds.file.end() - long(rounds.file.size() / 64));
    std::vector<std::uint8_t> changed = rounds.file;
    changed[changed.size() / 2] = 0xFF;
    changed[changed.size() / 2 + 1] = 0xD9;
    for (const auto& [file, what] : {std::pair{&cut, "cut short"}, std::pair{&std::as_const(changed), "a marker inside"}}) {
        if (under_thread_sanitizer && file == &cut) continue;  // the same job as the marker's
        const std::vector<std::uint8_t> failure = decoded_or_failure(*file);
        ASSERT_EQ(std::string(failure.begin(), failure.begin() + 7), "failed:") << what;
        expect_same_at_every_thread_count([&] { return decoded_or_failure(*file); }, what);
        // What the failure left half decoded is not seen in the next picture.
        EXPECT_TRUE(decoded_or_failure(strip->file) == strip->decoded) << what;
    }
}
