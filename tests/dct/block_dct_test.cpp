/*
 * Tests a cosine-transform image coder that works on N x N blocks, with N being 4, 8 or 16. The
 * centre is a slow reference written straight from the definition, whose decoded picture,
 * coefficient picture, error picture and bit cost the coder must equal exactly. Around it stand
 * cases with answers known in advance: constant blocks, single basis pictures, one-pixel images,
 * flat decoding from the first coefficient alone and refused parameters. Most bodies run inside
 * on_both_paths, so one set of expectations holds for each way the coder can run.
 */
#include "block_dct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "coder_paths.h"
#include "tov_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Rounding comes first, with halves going away from zero, and then the clamp, so the cast only
// ever sees 0 to 255: 127.5 gives 128 and -3 gives 0.
std::uint8_t clamp8(double v) {
    return std::uint8_t(std::clamp(std::round(v), 0.0, 255.0));
}

// The scale makes the n basis vectors orthonormal, so the same function serves both directions.
// The constant vector has its own factor: at n = 8, u = 0 contributes sqrt(1/8) per axis, 1/8 per
// pixel.
double basis(int n, int u, int x) {
    const double a = u == 0 ? std::sqrt(1.0 / n) : std::sqrt(2.0 / n);
    return a * std::cos(double((2 * x + 1) * u) * M_PI / (2.0 * n));
}

// The coder as its definition reads, written out pixel by pixel with nothing
// shared with the coder: what every path must equal to the bit.
DctResults reference_dct(const Bytes& image, int columns, int rows, const DctParameters& p) {
    const int n = p.block;
    // Coordinates past the last row or column fall back to the edge, so partial blocks are filled
    // by repeating the edge pixels. Only the upper side needs limiting, as block coordinates are
    // never negative.
    auto pixel = [&](int y, int x) {
        return image[std::size_t(std::min(y, rows - 1)) * std::size_t(columns) + std::size_t(std::min(x, columns - 1))];
    };
    // The zigzag by walking the anti-diagonals.
    std::vector<std::pair<int, int>> order;  // (v, u)
    for (int s = 0; s <= 2 * n - 2; ++s)
        for (int i = 0; i < n; ++i) {
            // Odd diagonals run downwards and even ones upwards. At n = 4, s = 1 gives (0,1),
            // (1,0) and s = 2 gives (2,0), (1,1), (0,2), which are indices 1, 4, 8, 5, 2; pairs
            // outside the block are dropped.
            const int v = s % 2 == 1 ? i : n - 1 - i, u = s - v;
            if (u >= 0 && u < n) order.emplace_back(v, u);
        }
    DctResults r;
    r.decoded.assign(image.size(), 0);
    r.coefficients.assign(image.size(), 0);
    r.error.assign(image.size(), 0);
    // One histogram for each kept zigzag position, gathered over all blocks, because the bit cost
    // is worked out per position.
    std::vector<std::map<int, int>> counts(std::size_t(p.keep));
    long blocks = 0;
    for (int by = 0; by * n < rows; ++by)
        for (int bx = 0; bx * n < columns; ++bx) {
            ++blocks;
            // g starts at zero, so coefficients beyond the kept ones enter the inverse as zeros.
            std::vector<std::vector<double>> t(n, std::vector<double>(n)), f(n, std::vector<double>(n)),
                g(n, std::vector<double>(n, 0.0)), s(n, std::vector<double>(n));
            for (int y = 0; y < n; ++y)
                for (int u = 0; u < n; ++u) {
                    double sum = 0.0;
                    // Pixels are centred on zero by taking off 128. Rows are transformed first and
                    // columns second, each sum in rising index order; floating-point addition
                    // depends on order, so changing it could break the exact comparisons.
                    for (int x = 0; x < n; ++x) sum += basis(n, u, x) * double(int(pixel(by * n + y, bx * n + x)) - 128);
                    t[y][u] = sum;
                }
            for (int v = 0; v < n; ++v)
                for (int u = 0; u < n; ++u) {
                    double sum = 0.0;
                    for (int y = 0; y < n; ++y) sum += basis(n, v, y) * t[y][u];
                    f[v][u] = sum;
                }
            for (int k = 0; k < p.keep; ++k) {
                const auto [v, u] = order[std::size_t(k)];
                // Quantising rounds to the nearest multiple of the step: 24 at step 16 is 1.5,
                // becomes 2 and is restored as 32.
                const double q = std::round(f[v][u] / p.step);
                // The conversion to int counts a -0.0, as from -0.3 rounded, together with 0, so
                // both are one symbol.
                ++counts[std::size_t(k)][int(q)];
                g[v][u] = q * p.step;
            }
            for (int v = 0; v < n; ++v)
                for (int x = 0; x < n; ++x) {
                    double sum = 0.0;
                    for (int u = 0; u < n; ++u) sum += basis(n, u, x) * g[v][u];
                    s[v][x] = sum;
                }
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    const int iy = by * n + y, ix = bx * n + x;
                    // Repeated pixels take part in the transform but have no place in the output
                    // pictures.
                    if (iy >= rows || ix >= columns) continue;
                    double sum = 0.0;
                    for (int v = 0; v < n; ++v) sum += basis(n, v, y) * s[v][x];
                    const std::size_t at = std::size_t(iy) * std::size_t(columns) + std::size_t(ix);
                    r.decoded[at] = clamp8(sum + 128.0);
                    // The coefficient at row y, column x of the block is drawn at that pixel on a
                    // log scale: 0 gives 0, 1 gives 32, and a magnitude of 255 gives 256, clamped
                    // to 255.
                    r.coefficients[at] = clamp8(32.0 * std::log2(1.0 + std::fabs(g[y][x])));
                    // Differences are enlarged five times around grey 128, so an error of 3 shows
                    // as 143. From 26 levels upwards they saturate at 0 or 255.
                    r.error[at] = clamp8(5.0 * (int(r.decoded[at]) - int(image[at])) + 128.0);
                }
        }
    double entropies = 0.0;
    for (const auto& c : counts) {
        double h = 0.0;
        // The map yields values in ascending order, which fixes the order of the additions. The
        // total is compared exactly, so that order matters. A position with a single value adds -1
        // * log2(1) = 0.
        for (const auto& [value, count] : c) {
            const double q = double(count) / double(blocks);
            h -= q * std::log2(q);
        }
        entropies += h;
    }
    // The entropies add up to bits per block. They are spread over the real pixels, not the padded
    // ones: a 13 x 5 image at N = 8 has 2 blocks but 65 pixels.
    r.bits_per_pixel = double(blocks) * entropies / (double(columns) * double(rows));
    return r;
}

DctResults code(const Bytes& image, int columns, int rows, DctParameters p) {
    auto result = dct_code({image, columns, rows}, p);
    // A non-fatal check, since gtest's ASSERT macros can't be used in a function that returns a
    // value. On failure the caller gets empty pictures.
    EXPECT_TRUE(result) << (result ? "" : result.failure().text());
    return result ? std::move(result.value()) : DctResults{};
}

Bytes random_image(int columns, int rows, std::mt19937& random) {
    Bytes image(std::size_t(columns) * std::size_t(rows));
    // A quarter of this less 32 is noise from -32 to 31. The generator is passed by reference, so
    // successive images differ while the fixed seeds keep runs repeatable.
    std::uniform_int_distribution<int> byte(0, 255);
    // Smooth with noise, so that coarse steps leave some coefficients alive.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            image[std::size_t(y * columns + x)] = std::uint8_t(std::clamp((x * 7 + y * 3) % 256 + byte(random) / 4 - 32, 0, 255));
    return image;
}

TEST(BlockDct, ConstantBlockHasOnlyItsDcTerm) {
    on_both_paths([] {
        for (int value : {0, 77, 128, 255}) {
            const Bytes block(64, std::uint8_t(value));
            std::vector<double> f(64);
            dct_forward_block(8, block, f);
            // Each of the 64 pixels adds (value - 128) / 8, which makes 8 (value - 128): -1024 for
            // 0, and 0 for 128, where the whole block vanishes.
            EXPECT_NEAR(f[0], 8.0 * (value - 128), 1e-9) << value;
            for (std::size_t i = 1; i < 64; ++i) EXPECT_NEAR(f[i], 0.0, 1e-9) << value << " at " << i;
        }
    });
}

TEST(BlockDct, OneBasisPictureGivesOneCoefficient) {
    on_both_paths([] {
        for (auto [n, v, u] : {std::tuple{8, 0, 3}, std::tuple{8, 2, 5}, std::tuple{4, 1, 1}, std::tuple{16, 7, 0}}) {
            // 128 + 40 c(v, y) c(u, x) N / 2 fits a byte; rounding leaves small leaks.
            Bytes block(std::size_t(n * n));
            // For two non-constant factors a basis product is at most 2 / n, so the swing is at
            // most 20 n * 2 / n = 40 levels around 128 and no pixel is clipped.
            const double amplitude = 40.0 * n / 2.0;
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                    block[std::size_t(y * n + x)] = clamp8(128.0 + amplitude * basis(n, v, y) * basis(n, u, x));
            std::vector<double> f(block.size());
            dct_forward_block(n, block, f);
            for (int i = 0; i < n * n; ++i) {
                if (i == v * n + u) {
                    // Rounding moves each of the n * n pixels by at most 0.5, an error vector no
                    // longer than 0.5 n. An orthonormal transform keeps that length, so no
                    // coefficient can be off by more.
                    EXPECT_NEAR(f[std::size_t(i)], amplitude, 0.5 * n) << n << " " << v << " " << u;
                } else {
                    EXPECT_LT(std::fabs(f[std::size_t(i)]), 0.5 * n) << n << " " << v << " " << u << " at " << i;
                }
            }
        }
    });
}

TEST(BlockDct, ZigzagOfFourAndJpegsOfEight) {
    EXPECT_EQ(dct_zigzag(4), (std::vector<int>{0, 1, 4, 8, 5, 2, 3, 6, 9, 12, 13, 10, 7, 11, 14, 15}));
    // JPEG's zigzag (ITU T.81 figure 5), as the row-major index of each position.
    const std::vector<int> jpeg{0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    EXPECT_EQ(dct_zigzag(8), jpeg);
    // With no printed table for 16, sorting shows at least that each index from 0 to 255 occurs
    // exactly once.
    auto sixteen = dct_zigzag(16);
    std::sort(sixteen.begin(), sixteen.end());
    for (int i = 0; i < 256; ++i) ASSERT_EQ(sixteen[std::size_t(i)], i);
}

TEST(BlockDct, StepOneKeepingAllRestoresTheTestImages) {
    for (const char* name : {"baboon", "camm200", "clown200", "lena200", "zone200"}) {
        auto loaded = load_tov_image(std::string(DATA_DIR) + "/" + name + ".TOV");
        ASSERT_TRUE(loaded) << name;
        const int columns = loaded->size.columns, rows = loaded->size.rows;
        for (int n : {4, 8, 16}) {
            on_both_paths([&] {
                // Nothing is dropped, so the only losses are rounding the coefficients to whole
                // numbers and the restored pixels to bytes. The test grants them one level.
                const DctResults r = code(loaded->pixels, columns, rows, {n, n * n, 1});
                // ASSERT leaves only the lambda, but that is enough to keep the loop below from
                // indexing a picture of the wrong size.
                ASSERT_EQ(r.decoded.size(), loaded->pixels.size());
                int worst = 0;
                for (std::size_t i = 0; i < r.decoded.size(); ++i)
                    worst = std::max(worst, std::abs(int(r.decoded[i]) - int(loaded->pixels[i])));
                EXPECT_LE(worst, 1) << name << " N " << n;
            });
        }
    }
}

TEST(BlockDct, PartialBlocksReplicateTheEdges) {
    // 13 x 5 at N = 8: two blocks across, one down; the replicated pixels of a
    // constant-per-row image change no coefficient away from the columns.
    Bytes image(13 * 5);
    // The largest value is 20 + 9 * 12 + 31 * 4 = 252, so no pixel wraps and the ramp stays
    // smooth.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x) image[std::size_t(y * 13 + x)] = std::uint8_t(20 + 9 * x + 31 * y);
    on_both_paths([&] {
        const DctResults r = code(image, 13, 5, {8, 64, 1});
        EXPECT_EQ(r.decoded.size(), image.size());
        EXPECT_EQ(r.coefficients.size(), image.size());
        EXPECT_EQ(r.error.size(), image.size());
        for (std::size_t i = 0; i < image.size(); ++i) EXPECT_LE(std::abs(int(r.decoded[i]) - int(image[i])), 1) << i;
        // The second block, as the coder must have seen it, replicated to 8 x 8.
        Bytes block(64);
        // Rows 5 to 7 repeat row 4 and block columns 5 to 7 repeat image column 12, the last one,
        // which is block column 4.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) block[std::size_t(y * 8 + x)] = image[std::size_t(std::min(y, 4) * 13 + std::min(8 + x, 12))];
        std::vector<double> f(64);
        dct_forward_block(8, block, f);
        // Only 5 x 5 pixels of the second block lie inside the image, so only those coefficients
        // can be seen in the picture. At step 1 the restored coefficient is simply f rounded.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(r.coefficients[std::size_t(y * 13 + 8 + x)], clamp8(32.0 * std::log2(1.0 + std::fabs(std::round(f[std::size_t(y * 8 + x)])))));
        const DctResults expected = reference_dct(image, 13, 5, {8, 64, 1});
        EXPECT_EQ(r.decoded, expected.decoded);
        EXPECT_EQ(r.coefficients, expected.coefficients);
    });
}

TEST(BlockDct, OnePixelImage) {
    on_both_paths([] {
        // The single pixel fills the whole 8 x 8 block by repetition. Its first coefficient is a
        // whole number, so step 1 loses nothing: 100 gives 8 * -28 = -224, drawn as 250.
        for (int value : {0, 1, 100, 254, 255}) {
            const DctResults r = code(Bytes{std::uint8_t(value)}, 1, 1, {8, 1, 1});
            ASSERT_EQ(r.decoded.size(), 1u);
            EXPECT_EQ(r.decoded[0], value);
            // The DC term 8 (v - 128), kept alone.
            EXPECT_EQ(r.coefficients[0], clamp8(32.0 * std::log2(1.0 + std::fabs(8.0 * (value - 128)))));
            EXPECT_EQ(r.error[0], 128);
            // One block gives each position a single value, whose entropy is zero.
            EXPECT_EQ(r.bits_per_pixel, 0.0);
        }
    });
}

TEST(BlockDct, KeepingOneGivesBlockMeans) {
    // With the DC term alone and step 1 a block decodes flat, to its mean m by
    // way of q = round(N (m - 128)) and round(q / N + 128); where neither is a
    // half (rounding of the sums could tip a half), exactly that.
    std::mt19937 random(19);
    const Bytes image = random_image(16, 12, random);
    on_both_paths([&] {
        for (int n : {4, 8}) {
            const DctResults r = code(image, 16, 12, {n, 1, 1});
            for (int by = 0; by * n < 12; ++by)
                for (int bx = 0; bx * n < 16; ++bx) {
                    long sum = 0;
                    // Only rows need limiting: 16 columns divide evenly by 4 and 8, but at N = 8
                    // the lower blocks have rows 8 to 11 and then row 11 four more times.
                    for (int y = 0; y < n; ++y)
                        for (int x = 0; x < n; ++x) sum += image[std::size_t(std::min(by * n + y, 11) * 16 + bx * n + x)];
                    const double scaled = double(sum - 128L * n * n) / n;
                    // For a mean of 130.3 at N = 8, scaled is 18.4, q is 18 and the level 130.25,
                    // which decodes to 130.
                    const double q = std::round(scaled), level = q / n + 128.0;
                    const bool halves = scaled - std::floor(scaled) == 0.5 || level - std::floor(level) == 0.5;
                    const std::uint8_t first = r.decoded[std::size_t(by * n * 16 + bx * n)];
                    // This bound holds even for halves: rounding q moves the level by up to 0.5 /
                    // n, and rounding to a byte adds up to 0.5.
                    EXPECT_LE(std::fabs(first - double(sum) / (n * n)), 0.5 + 0.5 / n + 1e-9) << n << " " << bx << "," << by;
                    if (!halves) {
                        EXPECT_EQ(first, clamp8(level)) << n << " " << bx << "," << by;
                    }
                    for (int y = 0; y < n && by * n + y < 12; ++y)
                        for (int x = 0; x < n; ++x)
                            EXPECT_EQ(r.decoded[std::size_t((by * n + y) * 16 + bx * n + x)], first) << n << " " << bx << "," << by;
                }
        }
    });
}

TEST(BlockDct, ConstantImageCostsNothing) {
    on_both_paths([] {
        for (int n : {4, 8, 16}) {
            // Neither 37 nor 21 is a multiple of any block size used, so padded blocks are covered
            // too; repeating a constant edge keeps them constant.
            const DctResults r = code(Bytes(37 * 21, 200), 37, 21, {n, n * n, 2});
            EXPECT_EQ(r.bits_per_pixel, 0.0) << n;
            // -0.0 compares equal to 0.0, so the check above would let a negative zero through.
            EXPECT_FALSE(std::signbit(r.bits_per_pixel));
        }
    });
}

TEST(BlockDct, CoefficientAndErrorPicturesOnAFixture) {
    // A 4 x 4 block: a step of 64 leaves the DC and one tone, coarse enough to err.
    const Bytes image{10, 60, 200, 250, 10, 60, 200, 250, 30, 90, 180, 220, 30, 90, 180, 220};
    on_both_paths([&] {
        const DctResults r = code(image, 4, 4, {4, 16, 64});
        std::vector<double> f(16);
        dct_forward_block(4, image, f);
        std::vector<double> restored(16);
        // All 16 coefficients are kept, so the step is the only loss: 100 / 64 = 1.5625 becomes 2
        // and is restored as 128, while anything below 32 in size vanishes.
        for (std::size_t i = 0; i < 16; ++i) restored[i] = std::round(f[i] / 64.0) * 64.0;
        Bytes decoded(16);
        dct_inverse_block(4, restored, decoded);
        EXPECT_EQ(r.decoded, decoded);
        bool some_error = false;
        for (std::size_t i = 0; i < 16; ++i) {
            EXPECT_EQ(r.coefficients[i], clamp8(32.0 * std::log2(1.0 + std::fabs(restored[i])))) << i;
            const int e = std::clamp(5 * (int(decoded[i]) - int(image[i])) + 128, 0, 255);
            EXPECT_EQ(r.error[i], e) << i;
            some_error = some_error || e != 128;
        }
        // Guards the fixture: if the block decoded perfectly, the error picture would be 128
        // throughout and the comparison would show nothing about scale or sign.
        EXPECT_TRUE(some_error);
    });
}

TEST(BlockDct, RefusesWhatItDoesNotTake) {
    // Each set breaks one limit while the rest would pass: the block size, the number kept (1 to N
    // * N, so 65 is too many for 8 and 17 for 4) or the step, where 256 is refused although 128 is
    // taken below.
    for (DctParameters p : {DctParameters{2, 4, 16}, DctParameters{12, 64, 16}, DctParameters{8, 0, 16}, DctParameters{8, 65, 16},
                            DctParameters{4, 17, 16}, DctParameters{8, 64, 0}, DctParameters{8, 64, 3}, DctParameters{8, 64, 256},
                            DctParameters{8, 64, -16}}) {
        EXPECT_FALSE(check_dct_parameters(p)) << p.block << " " << p.keep << " " << p.step;
        // The coder refuses bad parameters itself, even for a well-formed image, so a caller that
        // skips the separate check still gets a failure.
        EXPECT_FALSE(dct_code({Bytes(64, 1), 8, 8}, p));
    }
    for (DctParameters p : {DctParameters{4, 1, 1}, DctParameters{16, 256, 128}, DctParameters{8, 64, 16}})
        EXPECT_TRUE(check_dct_parameters(p));
    // Here the buffer is one byte short of 8 x 8, so the pixel count has to be checked against the
    // size.
    EXPECT_FALSE(dct_code({Bytes(63, 1), 8, 8}, {}));
}

TEST(BlockDct, EqualsTheDefinitionOnRandomImages) {
    std::mt19937 random(505);
    // Every side is odd, so blocks at the right and bottom edges are partial for each N; 17 and 33
    // leave just one real row in the last blocks at N = 16.
    for (auto [columns, rows] : {std::pair{1, 1}, std::pair{3, 17}, std::pair{23, 9}, std::pair{41, 33}}) {
        const Bytes image = random_image(columns, rows, random);
        for (int n : {4, 8, 16})
            for (int keep : {1, n + 1, n * n / 2, n * n})
                for (int step : {1, 16, 128}) {
                    const DctParameters p{n, keep, step};
                    // Worked out once per parameter set, outside on_both_paths, so each path is
                    // held against the same result.
                    const DctResults expected = reference_dct(image, columns, rows, p);
                    on_both_paths([&] {
                        const DctResults r = code(image, columns, rows, p);
                        const std::string where = std::to_string(columns) + "x" + std::to_string(rows) + " N " + std::to_string(n) +
                                                  " K " + std::to_string(keep) + " step " + std::to_string(step);
                        ASSERT_EQ(r.decoded, expected.decoded) << where;
                        ASSERT_EQ(r.coefficients, expected.coefficients) << where;
                        ASSERT_EQ(r.error, expected.error) << where;
                        ASSERT_EQ(r.bits_per_pixel, expected.bits_per_pixel) << where;
                    });
                }
    }
}

}  // namespace

namespace {

TEST(BlockDct, ManyBlocksAtOnceAsOneByOne) {
    std::mt19937 random(8);
    for (int n : {4, 8, 16}) {
        const std::size_t area = std::size_t(n * n);
        // An image one block wide stores its blocks back to back, each as n * n consecutive
        // row-major values, which is the layout the calls on many blocks are given.
        const Bytes pixels = random_image(n, 5 * n, random);  // five blocks one after the other
        std::vector<double> one(pixels.size()), restored(pixels.size());
        Bytes back_one(pixels.size());
        // The one-by-one results are made before on_both_paths, so the calls on many blocks must
        // match this single set on each path, to the last bit.
        for (std::size_t b = 0; b < 5; ++b) {
            dct_forward_block(n, std::span(pixels).subspan(b * area, area), std::span(one).subspan(b * area, area));
            // Rounding to multiples of 8 gives the inverse inputs that don't simply restore the
            // original pixels.
            for (std::size_t i = b * area; i < (b + 1) * area; ++i) restored[i] = std::round(one[i] / 8.0) * 8.0;
            dct_inverse_block(n, std::span(restored).subspan(b * area, area), std::span(back_one).subspan(b * area, area));
        }
        on_both_paths([&] {
            std::vector<double> many(pixels.size());
            dct_forward_blocks(n, pixels, many);
            EXPECT_EQ(many, one) << n;
            Bytes back(pixels.size());
            dct_inverse_blocks(n, restored, back);
            EXPECT_EQ(back, back_one) << n;
        });
    }
}

}  // namespace
