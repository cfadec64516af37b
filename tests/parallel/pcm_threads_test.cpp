// The PCM coder cut into chunks: each chunk starts its generator where the
// draws of all earlier chunks leave it, so the image and the state after the
// run are those of one pass, at every thread count.
#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cpu_features.h"
#include "pcm_code.h"
#include "random_source.h"
#include "threads_support.h"

namespace {

std::uint32_t stepped(std::uint32_t state, std::uint64_t draws) {
    RandomSource random;
    random.set_state(state);
    for (std::uint64_t k = 0; k < draws; ++k) random.draw();
    return random.state();
}

TEST(RandomJump, EqualsDrawingOneAtATime) {
    for (std::uint32_t start : {1u, 0u, 0xFFFFFFFFu, 4711u, 0x80000000u})
        for (std::uint64_t draws : {0ull, 1ull, 2ull, 3ull, 31ull, 32ull, 33ull, 1000ull, 65537ull, 5'000'011ull}) {
            RandomSource random;
            random.set_state(start);
            random.advance(draws);
            EXPECT_EQ(random.state(), stepped(start, draws)) << start << " + " << draws;
        }
}

TEST(RandomJump, WrapsAroundItsPeriodOfTwoToThe32) {
    constexpr std::uint64_t period = std::uint64_t(1) << 32;
    for (std::uint32_t start : {1u, 0u, 123456789u}) {
        // 2^32 - 1 draws are one short of the whole period: one more gives the start.
        EXPECT_EQ(stepped(RandomSource::advanced(start, period - 1), 1), start);
        EXPECT_NE(RandomSource::advanced(start, period - 1), start);
        EXPECT_EQ(RandomSource::advanced(start, period), start);
        EXPECT_EQ(RandomSource::advanced(start, period + 5), stepped(start, 5));
        EXPECT_EQ(RandomSource::advanced(start, 3 * period + 1000), stepped(start, 1000));
        EXPECT_EQ(RandomSource::advanced(start, ~std::uint64_t(0)), RandomSource::advanced(start, period - 1));
        // Jumps compose: m then n is m + n.
        const std::uint64_t m = 3'000'000'017ull, n = 2'500'000'009ull;
        EXPECT_EQ(RandomSource::advanced(RandomSource::advanced(start, m), n), RandomSource::advanced(start, m + n));
    }
}

// The coder as its definition reads: pixel after pixel, dither draw first,
// then at an error position the gap and the bit, noise in extended precision.
std::pair<std::vector<std::uint8_t>, std::uint32_t> defined_pcm(std::vector<std::uint8_t> image, PcmParameters p,
                                                                std::uint32_t state, std::uint16_t seed) {
    RandomSource random;
    random.set_state(state);
    const int b = p.bits, h = b ? b : 8;
    const bool dithered = p.dither != 0 && b != 0;
    const int mask = (0xFF << (8 - b)) & 0xFF, half = (1 << (8 - b)) / 2;
    int f = 0;
    std::int32_t next = -1;
    if (p.error_probability != 0) {
        f = pcm_error_spacing(h, p.error_probability);
        random.seed(seed);
        next = (f * random.draw()) / 32768;
    }
    for (std::int32_t i = 0; i < std::int32_t(image.size()); ++i) {
        int x = image[std::size_t(i)], n = 0;
        if (dithered) {
            n = pcm_dither_noise(b, p.dither, random.draw());
            x = std::clamp(x + n, 0, 255);
        }
        if (b != 0) x = (x & mask) | half;
        if (i == next) {
            next = next + (f * random.draw()) / 32768 + 1;
            x ^= 0x80 >> ((h * random.draw()) / 32768);
        }
        if (dithered) x = std::clamp(x - n, 0, 255);
        image[std::size_t(i)] = std::uint8_t(x);
    }
    return {std::move(image), random.state()};
}


// Sizes of one chunk (65536 pixels), one pixel more, and of several chunks
// with a short last one, besides the odd sizes (each a single chunk, left
// out under ThreadSanitizer, which runs many times slower).
std::vector<PictureSize> pcm_sizes() {
    std::vector<PictureSize> sizes;
    if (!under_thread_sanitizer) sizes.assign(odd_sizes.begin(), odd_sizes.end());
    for (PictureSize size : {PictureSize{65536, 1}, PictureSize{65537, 1}, PictureSize{1000, 203}}) sizes.push_back(size);
    return sizes;
}

TEST(PcmThreads, EqualsOnePassAtEveryThreadCount) {
    // Dither alone, errors alone, both; every pixel an error (p = 1 gives a
    // spacing of 0 at 6 bits), gaps of 1 or 2 (spacing 2 at 1 bit), gaps
    // longer than the walks' stretches can follow in step.
    const PcmParameters cases[] = {{3, 1.0, 0.0},  {3, 1.0, 0.005}, {0, 0.0, 0.005}, {6, 1.0, 1.0},    {5, 0.0, 0.001},
                                   {1, 1.0, 1.0},  {0, 0.0, 1.0},   {1, 2.0, 0.0001}, {7, 0.75, 0.0005}};
    // Under ThreadSanitizer the first four, which take every path of the job.
    const std::span<const PcmParameters> taken = under_thread_sanitizer ? std::span(cases).first(4) : std::span(cases);
    for (PictureSize size : pcm_sizes()) {
        const std::vector<std::uint8_t> picture = textured_picture(size);
        for (const PcmParameters& parameters : taken) {
            const std::uint16_t seed = std::uint16_t(size.columns + 31 * size.rows);
            const auto expected = defined_pcm(picture, parameters, 99, seed);
            for (bool plain : {false, true}) {
                const ForcedPlainPath path(plain);
                auto code = [&] {
                    RandomSource random;
                    random.set_state(99);
                    auto image =
                        *pcm_code({picture, size.columns, size.rows}, parameters, random, [seed] { return seed; });
                    return std::pair(std::move(image), random.state());
                };
                const std::string what = size_name(size) + " b " + std::to_string(parameters.bits) + " d " +
                                         std::to_string(parameters.dither) + " p " +
                                         std::to_string(parameters.error_probability) + (plain ? " plain" : "");
                EXPECT_TRUE(code() == expected) << what << " differs from one pass";
                expect_same_at_every_thread_count(code, what);
            }
        }
    }
}

}  // namespace
