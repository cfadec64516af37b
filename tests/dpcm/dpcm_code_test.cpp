/*
 * Holds dpcm_code against a plain second implementation, a hand-worked picture and the properties
 * its output must have. reference_dpcm works in place, turning its input into the decoded image;
 * noise_image supplies repeatable input, and parameters picks the coefficients and variance that
 * belong to an image and model. For a comparison to hold, both coders must start from fresh
 * generators and the same seed, and the reference must not overwrite pixels that dpcm_code has yet
 * to read. The tables, the index search and the channel errors are also tested on their own.
 */
#include "dpcm_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "coder_paths.h"
#include "tov_file.h"

namespace {

// A seed source that gives the same number at each call, so that dpcm_code and the reference,
// which takes its seed as a plain number, draw the same sequence.
SeedSource fixed_seed(std::uint16_t seed) {
    return [seed] { return seed; };
}

// The coder as its definition reads: one row at a time with the two line
// buffers, a linear threshold search and the channel drawing as it goes.
void reference_dpcm(std::vector<std::uint8_t>& x, std::vector<std::uint8_t>& d, int columns, int rows,
                    const DpcmParameters& p, RandomSource& random, std::uint16_t seed) {
    const int levels = (1 << p.bits) - p.fewer_levels;
    const auto table = dpcm_quantiser_table(levels);
    // The table's levels and thresholds are for a standard deviation of 1; sigma scales both to
    // the prediction error.
    const double sigma = std::sqrt(p.variance);
    std::vector<double> Y(levels), T(levels);
    for (int k = 0; k < levels; ++k) {
        Y[std::size_t(k)] = sigma * table[std::size_t(k)].level;
        T[std::size_t(k)] = sigma * table[std::size_t(k)].threshold;
    }
    // The wide arithmetic matters where long double has more digits than double: 0.005 is stored
    // slightly too large, so for 1 bit the quotient lies just below 400 and is cut to 399. Rounded
    // to double it would become 400.
    const int spacing = p.error_probability != 0 ? int(2.0L / ((long double)p.bits * (long double)p.error_probability)) : 0;
    std::int32_t next = 0;
    if (p.error_probability != 0) {
        random.seed(seed);
        // A draw below 32768 is scaled to 0 .. spacing - 1, so the first error may hit pixel 0.
        next = (spacing * random.draw()) / 32768;
    }
    double sum = 0;
    for (std::uint8_t v : x) sum += v;
    const double mu = sum / double(columns * rows);
    // The first pass of the row loop copies this into B, so the encoder sees the truncated mean
    // above row 0; at the left and right edges it sees mu uncut.
    std::vector<std::uint8_t> A(static_cast<std::size_t>(columns), static_cast<std::uint8_t>(static_cast<int>(mu)));
    std::vector<std::uint8_t> B(A.size());
    auto clip = [](double v) { return v < 0 ? 0.0 : (v > 255 ? 255.0 : v); };
    auto predict = [&](double nl, double nu, double nul, double nur) {
        const DpcmCoefficients& c = p.coefficients;
        // The grouping of the sums is part of the result: regrouped, they could round differently,
        // and the comparison with dpcm_code is exact.
        switch (p.model) {
            case 0: return c.left * nl;
            case 1: return c.left * nl + c.up * nu;
            case 2: return c.left * nl + (c.up_left * nul + c.up * nu);
            default: return c.left * nl + ((c.up_left * nul + c.up * nu) + c.up_right * nur);
        }
    };
    for (int y = 0; y < rows; ++y) {
        // B must take the encoder's reconstructed row before the next line overwrites A with fresh
        // input.
        B = A;
        for (int i = 0; i < columns; ++i) A[std::size_t(i)] = x[std::size_t(y * columns + i)];
        for (int i = 0; i < columns; ++i) {
            const int k = y * columns + i;
            // A[i - 1] was already replaced by its reconstruction, so the encoder predicts from
            // what it coded; A[i] is still the input.
            const double pe = predict(i >= 1 ? A[std::size_t(i - 1)] : mu, B[std::size_t(i)],
                                      i >= 1 ? B[std::size_t(i - 1)] : mu, i + 1 < columns ? B[std::size_t(i + 1)] : mu);
            // The decoder predicts from x, where everything before k is decoded already and, after
            // a channel error, may differ from the encoder's rows.
            const double pd = predict(i >= 1 ? x[std::size_t(k - 1)] : mu, y >= 1 ? x[std::size_t(k - columns)] : mu,
                                      y >= 1 && i >= 1 ? x[std::size_t(k - columns - 1)] : mu,
                                      y >= 1 && i + 1 < columns ? x[std::size_t(k - columns + 1)] : mu);
            const double e = A[std::size_t(i)] - pe;
            // The last level holds unless a threshold above e turns up. T[0] is never compared,
            // and an e equal to T[j] gets index j.
            int q = levels - 1;
            for (int j = 1; j < levels; ++j)
                if (T[std::size_t(j)] > e) {
                    q = j - 1;
                    break;
                }
            // The encoder reconstructs from q before the channel can flip a bit in it, so it never
            // learns of an error. The 0.5 makes the cut to a whole number round to the nearest.
            A[std::size_t(i)] = std::uint8_t(int(clip(Y[std::size_t(q)] + pe + 0.5)));
            if (p.error_probability != 0 && k == next) {
                // The position is drawn before the bit; the other order would give other errors
                // from the same seed. The next error lies 1 to `spacing` pixels on.
                next = next + (spacing * random.draw()) / 32768 + 1;
                q ^= 1 << ((p.bits * random.draw()) / 32768);
            }
            // With 2^b - 1 levels a flipped bit can make an index that has no level: of 7 levels,
            // 3 with bit 2 flipped is 7, and the last level, 6, is taken.
            const double xd = clip(Y[std::size_t(std::min(q, levels - 1))] + pd + 0.5);
            const double o = x[std::size_t(k)];
            x[std::size_t(k)] = std::uint8_t(int(xd));
            d[std::size_t(k)] = std::uint8_t(int(clip((xd - o) * 5.0 + 128.0)));
        }
    }
}

std::vector<std::uint8_t> noise_image(int columns, int rows, std::uint32_t salt) {
    std::vector<std::uint8_t> image(std::size_t(columns) * std::size_t(rows));
    for (std::size_t i = 0; i < image.size(); ++i) {
        const double smooth = 120 + 80 * std::sin(double(i % std::size_t(columns)) * 0.2) * std::cos(double(i / std::size_t(columns)) * 0.15);
        image[i] = std::uint8_t(std::clamp(smooth + double(((i * 2654435761u + salt) >> 24) % 40) - 20, 0.0, 255.0));
    }
    return image;
}

DpcmParameters parameters(int image, int model, int bits, int fewer, double p) {
    return {bits, fewer, model, dpcm_coefficients(image, model), dpcm_error_variance(image, model), p};
}

TEST(DpcmTables, HalvesMirrorAndThresholdsLieBetweenTheirLevels) {
    const int counts[] = {2, 3, 4, 7, 8, 15, 16, 31, 32, 63, 64};
    for (int position = 0; position < 11; ++position) {
        const auto table = dpcm_quantiser_table_at(position);
        const int L = counts[position];
        ASSERT_EQ(int(table.size()), L);
        for (int k = 0; k < L; ++k) {
            // For an odd L the middle level is its own mirror and must be zero; since 0.0 equals
            // -0.0, only the signbit check below fixes its sign.
            EXPECT_EQ(table[std::size_t(L - 1 - k)].level, -table[std::size_t(k)].level) << L << " " << k;
            if (k > 0) {
                // Thresholds mirror at L - k, one further than the levels, because entry 0 has no
                // lower neighbour and holds 0.
                EXPECT_EQ(table[std::size_t(L - k)].threshold, -table[std::size_t(k)].threshold) << L << " " << k;
                EXPECT_LT(table[std::size_t(k - 1)].level, table[std::size_t(k)].level);
                // Each threshold is the midpoint of its two levels: a check on every typed constant.
                EXPECT_NEAR(table[std::size_t(k)].threshold,
                            (table[std::size_t(k - 1)].level + table[std::size_t(k)].level) / 2, 3e-7)
                    << L << " " << k;
            }
        }
        EXPECT_EQ(table[0].threshold, 0.0);
        if (L % 2) {
            EXPECT_FALSE(std::signbit(table[std::size_t(L / 2)].level)) << "the middle level is +0";
        }
    }
    // The place of a table is 2b - 2 - f: 2 bits with 3 levels at 1, with 4 levels at 2, 6 bits
    // with 64 levels at 10. One bit has no smaller table.
    for (int b = 1; b <= 6; ++b)
        for (int f = 0; f <= (b >= 2 ? 1 : 0); ++f)
            EXPECT_EQ(int(dpcm_quantiser_table_at(2 * b - 2 - f).size()), (1 << b) - f);
}

TEST(DpcmTables, CoefficientsByImageAndModel) {
    const DpcmCoefficients& lena2 = dpcm_coefficients(2, 2);
    EXPECT_EQ(lena2.left, 0.512);
    EXPECT_EQ(lena2.up, 0.792);
    EXPECT_EQ(lena2.up_left, -0.332);
    EXPECT_EQ(lena2.up_right, 0.0);
    EXPECT_EQ(dpcm_error_variance(2, 2), 185.882568);
    EXPECT_EQ(dpcm_coefficients(1, 3).up_right, -0.001);
    EXPECT_EQ(dpcm_error_variance(4, 3), 370.568726);
    EXPECT_EQ(dpcm_coefficients(0, 0).up, 0.0);
}

TEST(DpcmCode, ErrorSpacingTable) {
    const double p[4] = {0.005, 0.001, 0.0005, 0.0001};
    const int n[6][4] = {{399, 1999, 3999, 19999}, {199, 999, 1999, 9999}, {133, 666, 1333, 6666},
                         {99, 499, 999, 4999},     {79, 399, 799, 3999},   {66, 333, 666, 3333}};
    for (int b = 1; b <= 6; ++b)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(dpcm_error_spacing(b, p[k]), n[b - 1][k]) << b << " " << p[k];
}

TEST(DpcmCode, QuantiserIndexAtThresholdsAndEnds) {
    const double sigma = std::sqrt(348.711426);
    const auto table8 = dpcm_quantiser_table(8);
    for (int j = 1; j < 8; ++j) {
        const double t = sigma * table8[std::size_t(j)].threshold;
        EXPECT_EQ(dpcm_quantiser_index(8, sigma, t), j) << "on a threshold: the level above";
        EXPECT_EQ(dpcm_quantiser_index(8, sigma, std::nextafter(t, -1e9)), j - 1);
    }
    EXPECT_EQ(dpcm_quantiser_index(8, sigma, -1000), 0);
    EXPECT_EQ(dpcm_quantiser_index(8, sigma, 1000), 7);
    EXPECT_EQ(dpcm_quantiser_index(63, sigma, 1000), 62);
    EXPECT_EQ(dpcm_quantiser_index(2, sigma, 0.0), 1);
    EXPECT_EQ(dpcm_quantiser_index(2, sigma, -1e-300), 0);
    EXPECT_EQ(dpcm_quantiser_index(2, sigma, 250), 1);
}

// Four by three pixels, model 1 (Camman's coefficients), 2 bits: every value
// worked out by hand from the definition. The mean is 112.666...; the
// encoder sees trunc(mu) = 112 above row 0, the decoder mu itself, so their
// row-0 predictions differ (110.547333 against 110.976667 at (0, 0)).
TEST(DpcmCode, HandWorkedFixture) {
    const std::vector<std::uint8_t> input = {100, 102, 99, 140, 98, 101, 150, 160, 97, 120, 155, 30};
    RandomSource random;
    auto coded = dpcm_code({input, 4, 3}, parameters(0, 1, 2, 0, 0.0), random);
    ASSERT_TRUE(coded);
    const std::vector<std::uint8_t>& x = coded->decoded;
    const std::vector<std::uint8_t>& d = coded->difference;
    // (i, y): P_E, e, q, x_E -> P_D, x_D
    // (0,0): 110.547333, -10.547333, 1, 103.208550 -> 110.976667, 103.637883: X 103, D 146
    // (1,0): 107.251, -5.251, 1, 99.912217 (A 99) -> 107.680333, 100.341550: X 100, D 119
    // (2,0): 105.887, -6.887, 1, 98.548217 -> 106.657333, 99.318550: X 99, D 129
    // (3,0): 105.546, 34.454, 3, 140.294374 -> 106.316333, 141.064707: X 141, D 133
    // (0,1): 104.751333, -6.751333, 1 -> 104.751333 (both see mu left and 97 above... decoder X 103): X 97, D 125
    // (1,1): 96.833, 4.167, 2, 105.171783 -> 97.477, 105.815783: X 105, D 152
    // (2,1): 98.917, 51.083, 3 -> 99.561, 134.309374: X 134, D 49 (5 * (134.31 - 150) + 128)
    // (3,1): 135.513, 24.487, 3 -> 136.498, 171.246374: X 171, D 184
    // (0,2): 100.887333, -3.887333, 1 -> 93.548550: X 93, D 110
    // (1,2): 99.333, 20.667, 2 -> 107.671783: X 107, D 66
    // (2,2): 122.139, 32.861, 3 -> 122.783, 157.531374: X 157, D 140
    // (3,2): 162.676, -132.676, 0 -> 163.661, 129.912626: X 129, D 255 (clipped from 627.6)
    EXPECT_EQ(x, (std::vector<std::uint8_t>{103, 100, 99, 141, 97, 105, 134, 171, 93, 107, 157, 129}));
    // D is worked out from x_D, not from X: at (0, 0), 5 * (103.637883 - 100) + 128 is 146.19,
    // stored as 146, where the saved 103 would give 143. The x_E and x_D above already contain the
    // 0.5 for rounding.
    EXPECT_EQ(d, (std::vector<std::uint8_t>{146, 119, 129, 133, 125, 152, 49, 184, 110, 66, 140, 255}));
    EXPECT_EQ(random.state(), 1u) << "an error-free channel draws nothing";
}

TEST(DpcmCode, EqualsTheDefinitionForEveryModelRateAndChannel) {
    // Sizes for every way through the coder: bands of eight and four rows in
    // vector lanes, rows left over, narrow images, on both paths.
    const std::pair<int, int> sizes[] = {{37, 23}, {1, 9}, {9, 1}, {5, 7}, {64, 6}, {20, 13}, {3, 16}};
    on_both_paths([&] {
        for (auto [columns, rows] : sizes)
            for (int model = 0; model < 4; ++model)
                for (int b = 1; b <= 6; ++b)
                    for (int f = 0; f <= (b >= 2 ? 1 : 0); ++f)
                        for (double p : {0.0, 0.005, 0.0005}) {
                            // Model and rate together step through the images, so that the
                            // coefficients of all five come up.
                            const int image = (model + b) % 5;
                            auto slow_x = noise_image(columns, rows, std::uint32_t(model * 7 + b));
                            std::vector<std::uint8_t> slow_d(slow_x.size());
                            RandomSource fast_random, slow_random;
                            const DpcmParameters params = parameters(image, model, b, f, p);
                            // The fast coder must go first: reference_dpcm overwrites slow_x, the
                            // input of both.
                            auto fast = dpcm_code({slow_x, columns, rows}, params, fast_random, fixed_seed(999));
                            ASSERT_TRUE(fast);
                            const std::vector<std::uint8_t>& fast_x = fast->decoded;
                            const std::vector<std::uint8_t>& fast_d = fast->difference;
                            reference_dpcm(slow_x, slow_d, columns, rows, params, slow_random, 999);
                            ASSERT_EQ(fast_x, slow_x)
                                << columns << "x" << rows << " m" << model << " b" << b << " f" << f << " p" << p;
                            ASSERT_EQ(fast_d, slow_d)
                                << columns << "x" << rows << " m" << model << " b" << b << " f" << f;
                            // Equal pictures alone could hide an extra draw past the last error.
                            EXPECT_EQ(fast_random.state(), slow_random.state());
                        }
    });
}

TEST(DpcmCode, EqualsTheDefinitionOnTheTestImages) {
    for (int image = 0; image < 5; ++image) {
        auto loaded = load_tov_image(std::string(DATA_DIR) + "/" + std::string(dpcm_image_names[std::size_t(image)]) + ".TOV");
        ASSERT_TRUE(loaded);
        for (auto [model, b, f, p] : {std::tuple{3, 4, 0, 0.0}, std::tuple{2, 3, 1, 0.005}, std::tuple{0, 6, 1, 0.001}}) {
            auto slow_x = loaded->pixels;
            std::vector<std::uint8_t> slow_d(slow_x.size());
            RandomSource r;
            const DpcmParameters params = parameters(image, model, b, f, p);
            // One run serves both paths; it works on a copy, so `loaded` keeps the input for
            // dpcm_code.
            reference_dpcm(slow_x, slow_d, loaded->size.columns, loaded->size.rows, params, r, 4);
            on_both_paths([&] {
                RandomSource a;
                auto fast = dpcm_code(loaded->view(), params, a, fixed_seed(4));
                ASSERT_TRUE(fast);
                EXPECT_EQ(fast->decoded, slow_x) << image;
                EXPECT_EQ(fast->difference, slow_d) << image;
            });
        }
    }
}

TEST(DpcmCode, ChannelErrorsComeOneToNApart) {
    RandomSource random;
    random.seed(321);
    const auto errors = dpcm_channel_errors(200000, 6, dpcm_error_spacing(6, 0.005), random);
    // The steps average (1 + 66) / 2 = 33.5 pixels, so about 5970 errors are expected in 200000.
    // Stopping here also keeps errors[0] from reading an empty vector.
    ASSERT_GT(errors.size(), 5000u);
    EXPECT_LE(errors[0].position, 65);
    for (std::size_t k = 0; k < errors.size(); ++k) {
        EXPECT_GE(errors[k].bit, 0);
        EXPECT_LE(errors[k].bit, 5);
        if (k > 0) {
            EXPECT_GE(errors[k].position - errors[k - 1].position, 1);
            EXPECT_LE(errors[k].position - errors[k - 1].position, 66);
        }
    }
}

TEST(DpcmCode, SeedsAndDrawsOnlyForChannelErrors) {
    const auto x = noise_image(20, 20, 3);
    RandomSource random;
    int seeded = 0;
    const SeedSource counting = [&] {
        ++seeded;
        return std::uint16_t(5);
    };
    const auto first = dpcm_code({x, 20, 20}, parameters(0, 3, 3, 0, 0.0), random, counting);
    ASSERT_TRUE(first);
    EXPECT_EQ(seeded, 0);
    EXPECT_EQ(random.state(), 1u);
    // With 3 bits at 0.001 the spacing, 666, exceeds the 400 pixels, so perhaps no error falls in
    // the picture; the seed is asked for once all the same.
    ASSERT_TRUE(dpcm_code({first->decoded, 20, 20}, parameters(0, 3, 3, 0, 0.001), random, counting));
    EXPECT_EQ(seeded, 1);
}

TEST(DpcmCode, ADecodedPixelEqualToItsInputGivesMidGreyDifferences) {
    auto loaded = load_tov_image(std::string(DATA_DIR) + "/lena200.TOV");
    ASSERT_TRUE(loaded);
    RandomSource random;
    auto coded = dpcm_code(loaded->view(), parameters(2, 3, 6, 0, 0.0), random);
    ASSERT_TRUE(coded);
    const std::vector<std::uint8_t>& x = coded->decoded;
    const std::vector<std::uint8_t>& d = coded->difference;
    int equal = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i] == loaded->pixels[i]) {
            ++equal;
            // A pixel o comes back as o when its reconstruction lies from o up to, but not at, o +
            // 1; five times that excess, cut to a whole number, is 0 to 4.
            EXPECT_GE(d[i], 128);
            EXPECT_LE(d[i], 132);
        }
    EXPECT_GT(equal, 1000);
}

}  // namespace

namespace {

// The difference image comes from the reconstruction before truncation, so
// the saved decoded image gives it only to within 0..4 greys below.
TEST(DpcmCode, DifferenceImageLiesUpToFourAboveTheSavedFilesDifference) {
    auto image = load_tov_image(std::string(DATA_DIR) + "/camm200.TOV");
    ASSERT_TRUE(image);
    RandomSource random;
    auto coded = dpcm_code(image->view(), parameters(0, 3, 2, 0, 0.0), random);
    ASSERT_TRUE(coded);
    const std::vector<std::uint8_t>& decoded = coded->decoded;
    const std::vector<std::uint8_t>& difference = coded->difference;
    int offsets[5] = {};
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        const int from_files = 5 * (int(decoded[i]) - int(image->pixels[i])) + 128;
        // Clipping to 0 .. 255 could hide part of the offset, so only pixels whose five possible
        // values all fit are compared.
        if (from_files < 0 || from_files + 4 > 255) continue;  // clipped
        const int offset = int(difference[i]) - from_files;
        ASSERT_TRUE(offset >= 0 && offset <= 4) << i << ": " << offset;
        ++offsets[offset];
    }
    for (int offset = 0; offset <= 4; ++offset) EXPECT_GT(offsets[offset], 0) << "every offset occurs: " << offset;
}

}  // namespace
