/*
 * Checks PCM coding with optional dither and simulated channel bit errors, partly against
 * hand-worked values and partly against a slow reference that follows the definition pixel by
 * pixel. Both sides draw from a RandomSource, so the order and number of draws matter as much as
 * the pixels: the comparisons with the reference also require equal generator states at the end.
 * Pictures are passed as a single row, and a seed source supplies the generator's seed when
 * channel errors are on.
 */
#include "pcm_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "coder_paths.h"

namespace {

// Pixels as a picture of one row: PCM codes every pixel alike.
GreyView row_of(const std::vector<std::uint8_t>& pixels) { return {pixels, int(pixels.size()), 1}; }

SeedSource fixed_seed(std::uint16_t seed) {
    return [seed] { return seed; };
}

// The coder as its definition reads, pixel by pixel, with the noise in
// extended precision for every pixel: what the fast paths must equal.
void reference_pcm(std::vector<std::uint8_t>& image, int b, double d, double p, RandomSource& random, std::uint16_t seed) {
    // Leaves before any seeding or drawing, so the generator's state stays as it was.
    if (b == 0 && d == 0 && p == 0) return;
    const int step = 1 << (8 - b);
    const int mask = (0xFF << (8 - b)) & 0xFF;
    const int half = step / 2;
    // The number of bits an error can hit: the b kept ones, or all eight when nothing is
    // quantised.
    const int h = b ? b : 8;
    const double amplitude = step * d;
    const double u = amplitude / 32767;
    const double t = amplitude * 0.5;
    int f = 0;
    std::int32_t w = 0;
    if (p != 0) {
        f = int(2.0L / ((long double)h * (long double)p));
        random.seed(seed);
        // The first error falls at 0 to f - 1, since a draw is at most 32767 and the division
        // truncates.
        w = (f * random.draw()) / 32768;
    }
    for (std::int32_t i = 0; i < std::int32_t(image.size()); ++i) {
        int x = image[std::size_t(i)];
        int n = 0;
        if (d != 0 && b != 0) {
            // The cast truncates towards zero. The same n is added before quantising and
            // subtracted after the channel, so it has to be kept for the whole pixel.
            n = int((long double)random.draw() * (long double)u - (long double)t);
            x = std::clamp(x + n, 0, 255);
        }
        if (b != 0) x = (x & mask) | half;
        if (p != 0 && i == w) {
            const int g = random.draw();
            // The next gap is 1 to f pixels. The + 1 keeps w ahead of i; without it a zero gap
            // would leave w behind and no later pixel would match. The gap is drawn before the
            // bit, and swapping the two draws would change the result.
            w = w + (f * g) / 32768 + 1;
            const int k = random.draw();
            // The shift is 0 to h - 1, so only the top h bits flip: with h = 2, k below 16384
            // flips 128 and any other k flips 64.
            x ^= 0x80 >> ((h * k) / 32768);
        }
        if (d != 0 && b != 0) x = std::clamp(x - n, 0, 255);
        image[std::size_t(i)] = std::uint8_t(x);
    }
}

// Depends only on position and salt, so making the input takes nothing from the random sequence
// under test.
std::vector<std::uint8_t> noise_image(std::size_t count, std::uint32_t salt) {
    std::vector<std::uint8_t> image(count);
    for (std::size_t i = 0; i < count; ++i) image[i] = std::uint8_t((i * 2654435761u + salt) >> 13);
    return image;
}

// The spacing is 2 / (h p) truncated. The doubles nearest these p lie slightly above the decimal
// values, so h = 1 with 0.005 gives 399 and not 400.
TEST(PcmCode, ErrorSpacingTable) {
    const double p[4] = {0.005, 0.001, 0.0005, 0.0001};
    const int f[8][4] = {{399, 1999, 3999, 19999}, {199, 999, 1999, 9999}, {133, 666, 1333, 6666}, {99, 499, 999, 4999},
                         {79, 399, 799, 3999},     {66, 333, 666, 3333},   {57, 285, 571, 2857},   {49, 249, 499, 2499}};
    for (int h = 1; h <= 8; ++h)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(pcm_error_spacing(h, p[k]), f[h - 1][k]) << "h " << h << " p " << p[k];
}

TEST(PcmCode, DeterministicCases) {
    struct Case {
        int bits;
        double dither;
        std::vector<std::uint8_t> in, out;
    };
    // Each value keeps its top bits and takes the middle of its step: at 3 bits the step is 32, so
    // 100 becomes 96 + 16 = 112. With 0 bits the dither has no effect.
    const Case cases[] = {
        {3, 0, {0, 31, 32, 255, 100}, {16, 16, 48, 240, 112}},
        {1, 0, {0, 127, 128, 255}, {64, 64, 192, 192}},
        {7, 0, {200, 201, 0, 255}, {201, 201, 1, 255}},
        {0, 1.5, {0, 1, 128, 255}, {0, 1, 128, 255}},
        {0, 0, {0, 1, 128, 255}, {0, 1, 128, 255}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> image = c.in;
        RandomSource random;
        image = *pcm_code(row_of(image), {c.bits, c.dither, 0.0}, random,
                          []() -> std::uint16_t { throw std::logic_error("seeded"); });
        EXPECT_EQ(image, c.out) << "bits " << c.bits << " dither " << c.dither;
        EXPECT_EQ(random.state(), 1u) << "nothing drawn without dither or channel";
    }
}

TEST(PcmCode, DitherNoiseStaysInItsRange) {
    for (int b = 1; b <= 7; ++b)
        for (double d : {0.75, 1.0, 1.5, 2.0}) {
            const double amplitude = double(1 << (8 - b)) * d;
            std::map<int, int> counts;
            for (int draw = 0; draw < 32768; ++draw) ++counts[pcm_dither_noise(b, d, draw)];
            EXPECT_EQ(counts.begin()->first, -int(std::floor(amplitude / 2))) << "b " << b << " d " << d;
            EXPECT_EQ(counts.rbegin()->first, int(std::ceil(amplitude / 2)) - 1) << "b " << b << " d " << d;
            if (counts.size() > 2) {
                // Truncation sends everything between -1 and 1 to 0, an interval twice as wide as
                // that of any other whole value.
                EXPECT_GT(counts[0], counts[1] * 3 / 2) << "0 twice as likely, b " << b;
            }
        }
    EXPECT_EQ(pcm_dither_noise(3, 1.0, 32767), 15);  // not A / 2 = 16, as plain double would give
    EXPECT_EQ(pcm_dither_noise(7, 0.75, 32767), 0);
}

TEST(PcmCode, DitheringNearBlack) {
    // A state whose next draw gives n = -5 at b = 3, d = 1.0.
    RandomSource random;
    for (std::uint16_t seed = 0;; ++seed) {
        RandomSource probe;
        probe.seed(seed);
        if (pcm_dither_noise(3, 1.0, probe.draw()) == -5) {
            random.seed(seed);
            break;
        }
    }
    std::vector<std::uint8_t> image = {0};
    image = *pcm_code(row_of(image), {3, 1.0, 0.0}, random);
    // 0 - 5 is clamped to 0, which quantises to 16, and subtracting -5 gives 21.
    EXPECT_EQ(image[0], 21);
}

TEST(PcmCode, ChannelErrorsFlipTopBitsAtGapsUpToF) {
    std::vector<std::uint8_t> image(200000, 32);  // quantised to 2 bits it stays 32
    RandomSource random;
    image = *pcm_code(row_of(image), {2, 0.0, 0.005}, random, fixed_seed(4711));
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < image.size(); ++i) {
        if (image[i] == 32) continue;
        EXPECT_TRUE(image[i] == (32 ^ 128) || image[i] == (32 ^ 64)) << int(image[i]);
        positions.push_back(i);
    }
    ASSERT_GT(positions.size(), 1500u);  // about 200000 / 100
    // Here f is 199, so the first error lies at 198 at the latest and later gaps reach 199.
    EXPECT_LE(positions[0], 198u);
    for (std::size_t k = 1; k < positions.size(); ++k) {
        EXPECT_GE(positions[k] - positions[k - 1], 1u);
        EXPECT_LE(positions[k] - positions[k - 1], 199u);
    }
    const auto bit7 = std::count(image.begin(), image.end(), std::uint8_t(32 ^ 128));
    EXPECT_NEAR(double(bit7) / double(positions.size()), 0.5, 0.05);
}

TEST(PcmCode, WithoutQuantisationAnyOfTheEightBitsFlips) {
    std::vector<std::uint8_t> image(100000, 0);
    RandomSource random;
    image = *pcm_code(row_of(image), {0, 0.0, 0.005}, random, fixed_seed(99));
    std::map<int, int> flipped;
    for (std::uint8_t x : image)
        if (x) ++flipped[x];
    // The picture starts black and unquantised, so each nonzero pixel is itself the mask of the
    // flipped bit.
    EXPECT_EQ(flipped.size(), 8u);
    for (auto [value, count] : flipped) EXPECT_EQ(value & (value - 1), 0) << "one bit: " << value;
}

TEST(PcmCode, DitheredRunsContinueTheRandomSequence) {
    const auto input = noise_image(4096, 7);
    auto first = input, second = input, fresh = input;
    RandomSource process;
    first = *pcm_code(row_of(first), {3, 1.0, 0.0}, process);
    second = *pcm_code(row_of(second), {3, 1.0, 0.0}, process);
    RandomSource new_process;
    fresh = *pcm_code(row_of(fresh), {3, 1.0, 0.0}, new_process);
    // The second run starts where the first left the generator, while a new generator repeats the
    // first run exactly.
    EXPECT_NE(first, second);
    EXPECT_EQ(first, fresh);
}

TEST(PcmCode, SeedsOnlyForChannelErrors) {
    int seeded = 0;
    const SeedSource counting = [&] {
        ++seeded;
        return std::uint16_t(1);
    };
    auto image = noise_image(100, 1);
    RandomSource random;
    image = *pcm_code(row_of(image), {3, 1.0, 0.0}, random, counting);
    EXPECT_EQ(seeded, 0);
    image = *pcm_code(row_of(image), {3, 0.0, 0.001}, random, counting);
    EXPECT_EQ(seeded, 1);
}

TEST(PcmCode, DitherEqualsTheDefinitionForEveryDraw) {
    // 400 000 draws meet every value of 0..32767; odd dither scales too;
    // with and without the SIMD kernel.
    const auto input = noise_image(400003, 99);
    on_both_paths([&] {
        // At b = 1 a scale of 16 gives noise up to about 1024 either way, far beyond the pixel
        // range, so both clamps are exercised.
        for (int b = 1; b <= 7; ++b)
            for (double d : {0.75, 1.0, 1.5, 2.0, 0.3, 16.0}) {
                auto fast = input, slow = input;
                RandomSource a, b_random;
                fast = *pcm_code(row_of(fast), {b, d, 0.0}, a);
                reference_pcm(slow, b, d, 0.0, b_random, 0);
                ASSERT_EQ(fast, slow) << "b " << b << " d " << d;
                EXPECT_EQ(a.state(), b_random.state());
            }
    });
}

TEST(PcmCode, EqualsTheDefinitionForEveryParameterCombination) {
    const auto input = noise_image(30011, 12345);
    on_both_paths([&] {
        for (int b = 0; b <= 7; ++b)
            for (double d : {0.0, 0.75, 1.0, 1.5, 2.0})
                for (double p : {0.0, 0.005, 0.0001}) {
                    auto fast = input, slow = input;
                    RandomSource a, b_random;
                    // This state matters only where p is 0; with channel errors the reference
                    // reseeds with 321 before its first draw.
                    a.seed(17);
                    b_random.seed(17);
                    fast = *pcm_code(row_of(fast), {b, d, p}, a, fixed_seed(321));
                    reference_pcm(slow, b, d, p, b_random, 321);
                    ASSERT_EQ(fast, slow) << "b " << b << " d " << d << " p " << p;
                    EXPECT_EQ(a.state(), b_random.state());
                }
    });
}

}  // namespace
