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

// Under ThreadSanitizer, which makes the coders many times slower, the
// tables are thinned: every part of the job is still run, on fewer cases.
#ifdef __SANITIZE_THREAD__
constexpr bool thread_sanitizer = true;
#else
constexpr bool thread_sanitizer = false;
#endif

// Besides the odd sizes, pictures of several chunks of 1024 blocks, the last
// one shorter, chunks beginning inside a block row, and a narrow picture.
constexpr std::array<PictureSize, 2> chunk_sizes{{{1000, 203}, {37, 1999}}};

// The file, the decoded picture, the error image and the bits of the rate.
std::vector<std::uint8_t> coded_bytes(const std::vector<std::uint8_t>& picture, PictureSize size, const JpegOptions& options) {
    auto results = jpeg_code(picture, size.columns, size.rows, options);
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
        const ForcedPlainPath path(plain);
        for (PictureSize size : sizes) {
            const std::vector<std::uint8_t> picture = textured_picture(size);
            for (std::size_t k = 0; k < cases.size(); k += thread_sanitizer ? 2 : 1)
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
            auto results = jpeg_code(picture, size.columns, size.rows, {90, optimised});
            ASSERT_TRUE(results.ok()) << size_name(size);
            EXPECT_GT(psnr_db(picture, results->decoded), 30.0) << size_name(size) << (optimised ? " optimised" : "");
        }
    }
}

TEST(JpegThreads, DecodingPastARoundOfBlocksIsTheSameAtEveryThreadCount) {
    // The entropy decoder hands the inverse 65536 blocks at a time: this
    // picture has 257 x 257 blocks, a second round of 513. A round runs the
    // same job as the smaller pictures' one round do, which ThreadSanitizer
    // sees there; here it would take most of a minute.
    if (thread_sanitizer) GTEST_SKIP() << "too large under ThreadSanitizer";
    const PictureSize size{2049, 2050};
    const std::vector<std::uint8_t> picture = textured_picture(size);
    std::vector<std::uint8_t> file;
    {
        ThreadCountGuard one(1);
        auto encoded = jpeg_encode(picture, size.columns, size.rows, {90, true});
        ASSERT_TRUE(encoded.ok());
        file = *encoded;
    }
    // A round's blocks put in the wrong place would agree at every count too.
    EXPECT_GT(psnr_db(picture, decoded_or_failure(file)), 30.0);
    for (bool plain : {false, true}) {
        const ForcedPlainPath path(plain);
        expect_same_at_every_thread_count([&] { return decoded_or_failure(file); }, plain ? "plain" : "AVX2");
    }
}

TEST(JpegThreads, ADamagedFileFailsTheSameWayAtEveryThreadCount) {
    // Coded data cut short in the second chunk, and a byte changed there:
    // the failure is the entropy decoder's, told the same at every count.
    const PictureSize size{1000, 203};
    const std::vector<std::uint8_t> picture = textured_picture(size);
    auto encoded = jpeg_encode(picture, size.columns, size.rows, {75, false});
    ASSERT_TRUE(encoded.ok());
    const std::vector<std::uint8_t> cut(encoded->begin(), encoded->begin() + long(encoded->size() / 2));
    std::vector<std::uint8_t> changed = *encoded;
    changed[changed.size() / 2] ^= 0x5A;
    for (const auto& [file, what] : {std::pair{&cut, "cut short"}, std::pair{&std::as_const(changed), "changed"}}) {
        const std::vector<std::uint8_t> failure = decoded_or_failure(*file);
        ASSERT_EQ(std::string(failure.begin(), failure.begin() + 7), "failed:") << what;
        expect_same_at_every_thread_count([&] { return decoded_or_failure(*file); }, what);
    }
}
