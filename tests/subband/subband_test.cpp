#include "subband.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "coder_paths.h"
#include "image_metrics.h"
#include "tov_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Ints = std::vector<std::int32_t>;
using Doubles = std::vector<double>;

constexpr double alpha = -1.586134342059924, beta = -0.052980118572961, gamma_ = 0.882911075530934,
                 delta = 0.443506852043971, K = 1.230174104914001;

// The 5/3 forward by hand (the odd step, then the even step; floor of
// negative halves downwards; y[-1] = y[1], y[n] = y[n-2]), low band first.
struct Hand53 {
    Ints signal, transformed;
};
const Hand53 hand_53[] = {
    {{5}, {5}},  // length 1: left as it is
    // y1 = 8 - floor((3 + 3) / 2) = 5; y0 = 3 + floor((5 + 5 + 2) / 4) = 6
    {{3, 8}, {6, 5}},
    // y1 = 5 - floor((0 - 3) / 2) = 5 - (-2) = 7;
    // y0 = 0 + floor((7 + 7 + 2) / 4) = 4; y2 = -3 + floor((7 + 7 + 2) / 4) = 1
    {{0, 5, -3}, {4, 1, 7}},
    // y1 = -7 - floor((2 + 4) / 2) = -10; y3 = 10 - floor((4 + 4) / 2) = 6;
    // y0 = 2 + floor((-10 - 10 + 2) / 4) = 2 - 5 = -3; y2 = 4 + floor((-10 + 6 + 2) / 4) = 4 - 1 = 3
    {{2, -7, 4, 10}, {-3, 3, -10, 6}},
    // y1 = 0 - floor((10 - 5) / 2) = -2; y3 = 3 - floor((-5 + 7) / 2) = 2;
    // y0 = 10 + floor((-2 - 2 + 2) / 4) = 9; y2 = -5 + floor((-2 + 2 + 2) / 4) = -5;
    // y4 = 7 + floor((2 + 2 + 2) / 4) = 8
    {{10, 0, -5, 3, 7}, {9, -5, 8, -2, 2}},
    // y1 = 9 - floor((-4 + 0) / 2) = 11; y3 = -1 - floor((0 + 6) / 2) = -4;
    // y5 = 6 - floor((6 - 8) / 2) = 7; y7 = 3 - floor((-8 - 8) / 2) = 11;
    // y0 = -4 + floor((11 + 11 + 2) / 4) = 2; y2 = 0 + floor((11 - 4 + 2) / 4) = 2;
    // y4 = 6 + floor((-4 + 7 + 2) / 4) = 7; y6 = -8 + floor((7 + 11 + 2) / 4) = -3
    {{-4, 9, 0, -1, 6, 6, -8, 3}, {2, 2, 7, -3, 11, -4, 7, 11}},
};

TEST(Subband53, ForwardMatchesTheLiftingStepsByHand) {
    on_both_paths([] {
        for (const Hand53& c : hand_53) {
            Ints y = c.signal;
            subband_forward_53(y);
            EXPECT_EQ(y, c.transformed) << "length " << c.signal.size();
            subband_inverse_53(y);
            EXPECT_EQ(y, c.signal) << "length " << c.signal.size();
        }
    });
}

TEST(Subband53, InverseRestoresAnyIntegerSignal) {
    on_both_paths([] {
        std::mt19937 random(53);
        std::uniform_int_distribution<int> value(-70000, 70000);
        for (int n = 1; n <= 70; ++n)
            for (int trial = 0; trial < 5; ++trial) {
                Ints signal(static_cast<std::size_t>(n));
                for (auto& v : signal) v = value(random);
                Ints y = signal;
                subband_forward_53(y);
                subband_inverse_53(y);
                ASSERT_EQ(y, signal) << "length " << n;
            }
    });
}

// The 9/7 forward straight from its definition on the interleaved signal,
// each neighbour found by mirroring the index: nothing shared with the coder
// but the constants.
Doubles reference_forward_97(Doubles y) {
    const int n = int(y.size());
    if (n < 2) return y;
    auto at = [&](int i) {
        if (i < 0) i = -i;
        if (i > n - 1) i = 2 * (n - 1) - i;
        return y[std::size_t(i)];
    };
    auto step = [&](int parity, double c) {
        Doubles next = y;
        for (int i = parity; i < n; i += 2) next[std::size_t(i)] = y[std::size_t(i)] + c * (at(i - 1) + at(i + 1));
        y = next;
    };
    step(1, alpha);
    step(0, beta);
    step(1, gamma_);
    step(0, delta);
    Doubles out;
    for (int i = 0; i < n; i += 2) out.push_back(y[std::size_t(i)] * (1.0 / K));
    for (int i = 1; i < n; i += 2) out.push_back(y[std::size_t(i)] * K);
    return out;
}

// The inverse the same way, from the low band then the high band: the
// scaling, then the four steps undone in reverse order.
Doubles reference_inverse_97(const Doubles& bands) {
    const int n = int(bands.size());
    if (n < 2) return bands;
    const int low = (n + 1) / 2;
    Doubles y(bands.size());
    for (int i = 0; i < n; ++i) y[std::size_t(i)] = i % 2 == 0 ? bands[std::size_t(i / 2)] * K : bands[std::size_t(low + i / 2)] * (1.0 / K);
    auto at = [&](int i) {
        if (i < 0) i = -i;
        if (i > n - 1) i = 2 * (n - 1) - i;
        return y[std::size_t(i)];
    };
    auto step = [&](int parity, double c) {
        Doubles next = y;
        for (int i = parity; i < n; i += 2) next[std::size_t(i)] = y[std::size_t(i)] - c * (at(i - 1) + at(i + 1));
        y = next;
    };
    step(0, delta);
    step(1, gamma_);
    step(0, beta);
    step(1, alpha);
    return y;
}

TEST(Subband97, ForwardMatchesTheLiftingStepsByHand) {
    // Length 2, [a, b], written out: every neighbour is the other sample.
    const double a = 3.0, b = -5.0;
    double y1 = b + alpha * (a + a);
    double y0 = a + beta * (y1 + y1);
    y1 = y1 + gamma_ * (y0 + y0);
    y0 = y0 + delta * (y1 + y1);
    const Doubles two{y0 * (1.0 / K), y1 * K};
    // Length 3, [p, q, r]: the odd sample sees p and r, both evens see it twice.
    const double p = 7.0, q = 1.0, r = -2.0;
    double z1 = q + alpha * (p + r);
    double z0 = p + beta * (z1 + z1), z2 = r + beta * (z1 + z1);
    z1 = z1 + gamma_ * (z0 + z2);
    z0 = z0 + delta * (z1 + z1);
    z2 = z2 + delta * (z1 + z1);
    const Doubles three{z0 * (1.0 / K), z2 * (1.0 / K), z1 * K};
    EXPECT_EQ(reference_forward_97({a, b}), two);
    EXPECT_EQ(reference_forward_97({p, q, r}), three);

    const std::vector<std::pair<Doubles, Doubles>> cases{
        {{4.0}, {4.0}},  // length 1: no step and no scaling
        {{a, b}, two},
        {{p, q, r}, three},
        {{2.0, -7.0, 4.0, 10.0}, reference_forward_97({2.0, -7.0, 4.0, 10.0})},
        {{10.0, 0.0, -5.0, 3.0, 7.0}, reference_forward_97({10.0, 0.0, -5.0, 3.0, 7.0})},
        {{-4.0, 9.0, 0.0, -1.0, 6.0, 6.0, -8.0, 3.0}, reference_forward_97({-4.0, 9.0, 0.0, -1.0, 6.0, 6.0, -8.0, 3.0})},
    };
    on_both_paths([&] {
        for (const auto& [signal, transformed] : cases) {
            Doubles y = signal;
            subband_forward_97(y);
            EXPECT_EQ(y, transformed) << "length " << signal.size();  // to the bit
            subband_inverse_97(y);
            for (std::size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(y[i], signal[i], 1e-9) << "length " << signal.size();
        }
    });
}

TEST(Subband97, LongRandomSignalsMatchTheDefinitionAndComeBack) {
    on_both_paths([] {
        std::mt19937 random(97);
        std::uniform_real_distribution<double> value(-128.0, 128.0);
        for (int n : {2, 3, 6, 7, 31, 32, 33, 64, 101}) {
            Doubles signal(static_cast<std::size_t>(n));
            for (auto& v : signal) v = value(random);
            Doubles y = signal;
            subband_forward_97(y);
            ASSERT_EQ(y, reference_forward_97(signal)) << "length " << n;
            const Doubles back = reference_inverse_97(y);
            subband_inverse_97(y);
            ASSERT_EQ(y, back) << "length " << n;  // to the bit
            for (int i = 0; i < n; ++i) ASSERT_NEAR(y[std::size_t(i)], signal[std::size_t(i)], 1e-9) << "length " << n;
        }
    });
}

TEST(Subband97, ConstantSignalHasUnitLowGainAndNoHighBand) {
    on_both_paths([] {
        for (int n : {2, 3, 8, 17, 64}) {
            Doubles y(std::size_t(n), 100.0);
            subband_forward_97(y);
            const int low = (n + 1) / 2;
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(y[std::size_t(i)], i < low ? 100.0 : 0.0, 1e-7) << "length " << n << " at " << i;
        }
    });
}

// A band's scale against an orthonormal bank, 2^e.
int orthonormal_exponent(int level, SubbandOrientation o, int levels) {
    if (o == SubbandOrientation::LL) return -levels;
    return o == SubbandOrientation::HH ? 2 - level : -(level - 1);
}

double band_step(const SubbandParameters& p, int level, SubbandOrientation o) {
    if (p.steps == SubbandSteps::uniform) return p.step;
    const double weighted = p.step * std::pow(2.0, orthonormal_exponent(level, o, p.levels));
    return p.filter == SubbandFilter::integer_53 ? std::max(1.0, weighted) : weighted;
}

// The whole coder from its definition, a row or column at a time through the
// 1-D transforms checked above, the bands found by walking the levels.
template <class T>
SubbandResults reference_code(const Bytes& image, int columns, int rows, const SubbandParameters& p) {
    const bool integer = p.filter == SubbandFilter::integer_53;
    std::vector<T> c(image.size());
    for (std::size_t i = 0; i < image.size(); ++i) c[i] = T(int(image[i]) - 128);
    auto at = [&](int x, int y) -> T& { return c[std::size_t(y) * std::size_t(columns) + std::size_t(x)]; };
    auto transform = [&](std::vector<T>& v, bool forward) {
        if constexpr (std::is_integral_v<T>) forward ? subband_forward_53(v) : subband_inverse_53(v);
        else forward ? subband_forward_97(v) : subband_inverse_97(v);
    };
    auto rows_pass = [&](int w, int h, bool forward) {
        for (int y = 0; y < h; ++y) {
            std::vector<T> v(static_cast<std::size_t>(w));
            for (int x = 0; x < w; ++x) v[std::size_t(x)] = at(x, y);
            transform(v, forward);
            for (int x = 0; x < w; ++x) at(x, y) = v[std::size_t(x)];
        }
    };
    auto columns_pass = [&](int w, int h, bool forward) {
        for (int x = 0; x < w; ++x) {
            std::vector<T> v(static_cast<std::size_t>(h));
            for (int y = 0; y < h; ++y) v[std::size_t(y)] = at(x, y);
            transform(v, forward);
            for (int y = 0; y < h; ++y) at(x, y) = v[std::size_t(y)];
        }
    };
    std::vector<std::pair<int, int>> sizes;
    for (int l = 0, w = columns, h = rows; l < p.levels; ++l, w = (w + 1) / 2, h = (h + 1) / 2) {
        sizes.emplace_back(w, h);
        rows_pass(w, h, true);
        columns_pass(w, h, true);
    }
    SubbandResults r;
    r.bands.assign(image.size(), 0);
    std::vector<double> energy;
    double total = 0.0, bits = 0.0;
    auto band = [&](int level, SubbandOrientation o, int x0, int y0, int w, int h) {
        const bool zeroed = o != SubbandOrientation::LL && level <= p.zeroed;
        const double step = band_step(p, level, o);
        const double orthonormal = std::pow(2.0, -orthonormal_exponent(level, o, p.levels));  // 2^-e
        std::map<long long, std::uint64_t> counts;
        double e = 0.0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const double v = double(at(x, y));
                e += (v * orthonormal) * (v * orthonormal);
                const double q = zeroed ? 0.0 : std::round(v / step);
                ++counts[(long long)q];
                at(x, y) = T(q * step);
                const double gain = o == SubbandOrientation::LL ? 1.0 : 4.0;
                r.bands[std::size_t(y) * std::size_t(columns) + std::size_t(x)] =
                    std::uint8_t(std::clamp(std::round(gain * double(at(x, y)) + 128.0), 0.0, 255.0));
            }
        double entropy = 0.0;
        if (!zeroed && w * h > 0)
            for (const auto& [value, count] : counts) {
                const double f = double(count) / double(w * h);
                entropy -= f * std::log2(f);
            }
        r.band_figures.push_back({level, o, x0, y0, w, h, entropy, 0.0, step});
        energy.push_back(e);
        total += e;
        bits += double(w * h) * entropy;
    };
    for (int l = 1; l <= p.levels; ++l) {
        const auto [w, h] = sizes[std::size_t(l - 1)];
        const int lw = (w + 1) / 2, lh = (h + 1) / 2;
        band(l, SubbandOrientation::HL, lw, 0, w - lw, lh);
        band(l, SubbandOrientation::LH, 0, lh, lw, h - lh);
        band(l, SubbandOrientation::HH, lw, lh, w - lw, h - lh);
    }
    band(p.levels, SubbandOrientation::LL, 0, 0, (sizes.back().first + 1) / 2, (sizes.back().second + 1) / 2);
    for (std::size_t b = 0; b < energy.size(); ++b) r.band_figures[b].energy_share = total > 0.0 ? energy[b] / total : 0.0;
    r.bits_per_pixel = bits / (double(columns) * double(rows));
    for (int l = p.levels; l >= 1; --l) {
        columns_pass(sizes[std::size_t(l - 1)].first, sizes[std::size_t(l - 1)].second, false);
        rows_pass(sizes[std::size_t(l - 1)].first, sizes[std::size_t(l - 1)].second, false);
    }
    r.decoded.resize(image.size());
    r.error.resize(image.size());
    for (std::size_t i = 0; i < image.size(); ++i) {
        const double v = integer ? double(c[i]) + 128.0 : std::round(double(c[i]) + 128.0);
        r.decoded[i] = std::uint8_t(std::clamp(v, 0.0, 255.0));
        r.error[i] = std::uint8_t(std::clamp(5 * (int(r.decoded[i]) - int(image[i])) + 128, 0, 255));
    }
    return r;
}

SubbandResults code(const Bytes& image, int columns, int rows, const SubbandParameters& p) {
    auto result = subband_code({image, columns, rows}, p);
    EXPECT_TRUE(result) << (result ? "" : result.failure().text());
    return result ? std::move(result.value()) : SubbandResults{};
}

void expect_same(const SubbandResults& a, const SubbandResults& b) {
    EXPECT_EQ(a.decoded, b.decoded);
    EXPECT_EQ(a.bands, b.bands);
    EXPECT_EQ(a.error, b.error);
    EXPECT_EQ(a.bits_per_pixel, b.bits_per_pixel);
    ASSERT_EQ(a.band_figures.size(), b.band_figures.size());
    for (std::size_t i = 0; i < a.band_figures.size(); ++i) {
        const SubbandBand &x = a.band_figures[i], &y = b.band_figures[i];
        EXPECT_EQ(x.level, y.level) << "band " << i;
        EXPECT_EQ(x.orientation, y.orientation) << "band " << i;
        EXPECT_EQ(std::tuple(x.x, x.y, x.columns, x.rows), std::tuple(y.x, y.y, y.columns, y.rows)) << "band " << i;
        EXPECT_EQ(x.entropy, y.entropy) << "band " << i;
        EXPECT_EQ(x.energy_share, y.energy_share) << "band " << i;
        EXPECT_EQ(x.step, y.step) << "band " << i;
    }
}

Bytes random_image(int columns, int rows, std::mt19937& random) {
    Bytes image(std::size_t(columns) * std::size_t(rows));
    std::uniform_int_distribution<int> noise(0, 80);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            image[std::size_t(y * columns + x)] = std::uint8_t(std::clamp((x * 9 + y * 5) % 200 + noise(random), 0, 255));
    return image;
}

// Each case under both rules: weighted steps reach 1/32 of the quantiser
// step on the 9/7's low band of five levels, and 5/3's are held at 1.
TEST(SubbandCode, MatchesTheDefinitionToTheBit) {
    struct Case {
        int columns, rows;
        SubbandParameters p;
    };
    const Case cases[] = {
        {13, 7, {SubbandFilter::irreversible_97, 5, 1, 0}},  {13, 7, {SubbandFilter::integer_53, 5, 4, 1}},
        {70, 45, {SubbandFilter::irreversible_97, 3, 8, 1}}, {70, 45, {SubbandFilter::integer_53, 3, 2, 0}},
        {1, 1, {SubbandFilter::irreversible_97, 2, 2, 0}},   {1, 1, {SubbandFilter::integer_53, 3, 1, 0}},
        {1, 9, {SubbandFilter::irreversible_97, 4, 1, 0}},
        {9, 1, {SubbandFilter::integer_53, 4, 16, 2}},       {33, 2, {SubbandFilter::irreversible_97, 5, 64, 5}},
        {100, 37, {SubbandFilter::irreversible_97, 5, 32, 2}}, {100, 37, {SubbandFilter::integer_53, 1, 1, 0}},
        {13, 7, {SubbandFilter::irreversible_97, 1, 2, 0}},  {70, 45, {SubbandFilter::integer_53, 1, 64, 1}},
        // Thin, odd and wide regions down the levels, where the passes over
        // the rows meet their first and last rows and columns.
        {1, 37, {SubbandFilter::integer_53, 5, 2, 0}},       {41, 1, {SubbandFilter::irreversible_97, 5, 4, 1}},
        {199, 101, {SubbandFilter::irreversible_97, 5, 8, 0}}, {199, 101, {SubbandFilter::integer_53, 4, 1, 0}},
        {257, 130, {SubbandFilter::irreversible_97, 2, 16, 1}}, {257, 130, {SubbandFilter::integer_53, 5, 8, 3}},
    };
    std::mt19937 random(21);
    for (const Case& c : cases) {
        const Bytes image = random_image(c.columns, c.rows, random);
        for (SubbandSteps steps : {SubbandSteps::weighted, SubbandSteps::uniform}) {
            SubbandParameters p = c.p;
            p.steps = steps;
            const SubbandResults expected = p.filter == SubbandFilter::integer_53
                                                ? reference_code<std::int32_t>(image, c.columns, c.rows, p)
                                                : reference_code<double>(image, c.columns, c.rows, p);
            on_both_paths([&] {
                SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows) + " L " +
                             std::to_string(p.levels) + " step " + std::to_string(p.step) + " D " +
                             std::to_string(p.zeroed) + (steps == SubbandSteps::uniform ? " uniform" : " weighted"));
                expect_same(code(image, c.columns, c.rows, p), expected);
            });
        }
    }
}

TEST(SubbandCode, IntegerUniformStepOneRestoresEveryTestImageAtEveryLevelCount) {
    for (const char* name : {"baboon", "camm200", "clown200", "lena200", "zone200"}) {
        auto loaded = load_tov_image(std::string(DATA_DIR) + "/" + name + ".TOV");
        ASSERT_TRUE(loaded) << name;
        on_both_paths([&] {
            for (int levels = 1; levels <= 5; ++levels) {
                const SubbandResults r =
                    code(loaded->pixels, loaded->size.columns, loaded->size.rows,
                         {SubbandFilter::integer_53, levels, 1, 0, SubbandSteps::uniform});
                EXPECT_EQ(r.decoded, loaded->pixels) << name << " L " << levels;
                EXPECT_GT(r.bits_per_pixel, 0.5) << name << " L " << levels;
            }
        });
    }
}

TEST(SubbandCode, IntegerUniformStepOneRestoresOddAndThinImages) {
    std::mt19937 random(7);
    for (auto [columns, rows] : {std::pair{13, 7}, std::pair{1, 1}, std::pair{1, 23}, std::pair{23, 1}, std::pair{2, 3}}) {
        const Bytes image = random_image(columns, rows, random);
        on_both_paths([&] {
            for (int levels = 1; levels <= 5; ++levels) {
                const SubbandParameters p{SubbandFilter::integer_53, levels, 1, 0, SubbandSteps::uniform};
                EXPECT_EQ(code(image, columns, rows, p).decoded, image) << columns << " x " << rows << " L " << levels;
            }
        });
    }
}

TEST(SubbandCode, OddImageBandsTileThePictureLevelByLevel) {
    // 13 x 7: level 1 splits 7 + 6 columns, 4 + 3 rows; level 2 works on
    // 7 x 4, level 3 on 4 x 2, level 4 on 2 x 1 (no rows to split), level 5
    // on 1 x 1 (all its detail bands empty).
    const SubbandResults r = code(Bytes(13 * 7, 90), 13, 7, {SubbandFilter::integer_53, 5, 1, 0});
    using O = SubbandOrientation;
    const std::vector<std::tuple<int, O, int, int, int, int>> expected{
        {1, O::HL, 7, 0, 6, 4}, {1, O::LH, 0, 4, 7, 3}, {1, O::HH, 7, 4, 6, 3},
        {2, O::HL, 4, 0, 3, 2}, {2, O::LH, 0, 2, 4, 2}, {2, O::HH, 4, 2, 3, 2},
        {3, O::HL, 2, 0, 2, 1}, {3, O::LH, 0, 1, 2, 1}, {3, O::HH, 2, 1, 2, 1},
        {4, O::HL, 1, 0, 1, 1}, {4, O::LH, 0, 1, 1, 0}, {4, O::HH, 1, 1, 1, 0},
        {5, O::HL, 1, 0, 0, 1}, {5, O::LH, 0, 1, 1, 0}, {5, O::HH, 1, 1, 0, 0},
        {5, O::LL, 0, 0, 1, 1},
    };
    ASSERT_EQ(r.band_figures.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const SubbandBand& b = r.band_figures[i];
        EXPECT_EQ(std::tuple(b.level, b.orientation, b.x, b.y, b.columns, b.rows), expected[i]) << "band " << i;
    }
    // A flat image: every detail coefficient 0, all the energy in LL.
    EXPECT_EQ(r.band_figures.back().energy_share, 1.0);
    EXPECT_EQ(r.decoded, Bytes(13 * 7, 90));
}

// Each band's step, in the rate's order: level 1 HL, LH, HH, level 2, ..., LL.
TEST(SubbandCode, BandStepsByHand) {
    using F = SubbandFilter;
    struct Case {
        SubbandParameters p;
        std::vector<double> steps;
    };
    const Case cases[] = {
        // L 3, step 8: 8 2^e with e = 0, 0, 1 at level 1, -1, -1, 0 at 2,
        // -2, -2, -1 at 3, and -3 for LL; all 1 or more, so alike on both banks.
        {{F::irreversible_97, 3, 8, 0}, {8, 8, 16, 4, 4, 8, 2, 2, 4, 1}},
        {{F::integer_53, 3, 8, 0}, {8, 8, 16, 4, 4, 8, 2, 2, 4, 1}},
        // Step 2: the 9/7's fall below 1, the 5/3's stop at 1.
        {{F::irreversible_97, 3, 2, 0}, {2, 2, 4, 1, 1, 2, 0.5, 0.5, 1, 0.25}},
        {{F::integer_53, 3, 2, 0}, {2, 2, 4, 1, 1, 2, 1, 1, 1, 1}},
        // L 5, step 1: the low band's 1/32, the least of all.
        {{F::irreversible_97, 5, 1, 2},
         {1, 1, 2, 0.5, 0.5, 1, 0.25, 0.25, 0.5, 0.125, 0.125, 0.25, 0.0625, 0.0625, 0.125, 0.03125}},
        {{F::integer_53, 3, 8, 1, SubbandSteps::uniform}, std::vector<double>(10, 8.0)},
        {{F::irreversible_97, 3, 8, 0, SubbandSteps::uniform}, std::vector<double>(10, 8.0)},
    };
    std::mt19937 random(3);
    const Bytes image = random_image(40, 40, random);
    for (const Case& c : cases) {
        const SubbandResults r = code(image, 40, 40, c.p);
        std::vector<double> steps;
        for (const SubbandBand& band : r.band_figures) steps.push_back(band.step);
        EXPECT_EQ(steps, c.steps) << "L " << c.p.levels << " step " << c.p.step;
    }
}

TEST(SubbandCode, SmallCaseFiguresByHand) {
    // 4 x 2, one level, 5/3, step 4. c = p - 128:
    //   [8 8 8 8]   rows: [8 8 0 0]              columns: LL [5 4]  HL [2 -2]
    //   [0 4 0 -4]        [2 0 4 -4] (d = 4, -4)          LH [-6 -8] HH [4 -4]
    // Energies: HL 8, LH 100, HH 32, LL 41; in the orthonormal scale (one
    // level: LL 2^-1, HH 2^1 times an orthonormal bank's) HL 8, LH 100,
    // HH 32 / 4 = 8, LL 41 4 = 164, of 280, whatever the steps.
    const Bytes image{136, 136, 136, 136, 128, 132, 128, 124};
    struct Case {
        SubbandSteps steps;
        double entropy[4];
        double rate;
        Bytes bands;
    };
    const Case cases[] = {
        // Uniform, step 4 everywhere. q: HL [1 -1] (halves away from zero),
        // LH [-2 -2], HH [1 -1], LL [1 1]: entropies 1, 0, 1, 0; rate
        // (2 + 2) / 8. c' = 4 q: LL 4 4 -> 132; HL 4 -4 -> 4 c' + 128 =
        // 144 112; LH -8 -> 96; HH as HL.
        {SubbandSteps::uniform, {1, 0, 1, 0}, 0.5, {132, 132, 144, 112, 96, 96, 144, 112}},
        // Weighted: HL and LH step 4, HH 8, LL 2. q: HL [1 -1], LH [-2 -2],
        // HH [0.5 -0.5] -> [1 -1], LL [2.5 2] -> [3 2]: entropies 1, 0, 1, 1;
        // rate 6 / 8. c': HH [8 -8] -> 160 96; LL [6 4] -> 134 132.
        {SubbandSteps::weighted, {1, 0, 1, 1}, 0.75, {134, 132, 144, 112, 96, 96, 160, 96}},
    };
    const double energy[] = {8.0, 100.0, 8.0, 164.0};
    for (const Case& c : cases)
        on_both_paths([&] {
            SCOPED_TRACE(c.steps == SubbandSteps::uniform ? "uniform" : "weighted");
            const SubbandResults r = code(image, 4, 2, {SubbandFilter::integer_53, 1, 4, 0, c.steps});
            ASSERT_EQ(r.band_figures.size(), 4u);
            for (std::size_t b = 0; b < 4; ++b) {
                EXPECT_EQ(r.band_figures[b].entropy, c.entropy[b]) << "band " << b;
                EXPECT_EQ(r.band_figures[b].energy_share, energy[b] / 280.0) << "band " << b;
            }
            EXPECT_EQ(r.bits_per_pixel, c.rate);
            EXPECT_EQ(r.bands, c.bands);
        });
}

// The point of weighting: the steps an orthonormal bank would take spend
// the bits where the error is largest, so at any rate the picture is nearer
// the input than with one step in every band. Each weighted point's MSE lies
// below the uniform rule's curve through its steps (between the two points
// around its rate, linearly: above the curve itself, which is convex).
TEST(SubbandCode, WeightedStepsCodeCammanBetterAtEveryRate) {
    auto loaded = load_tov_image(std::string(DATA_DIR) + "/camm200.TOV");
    ASSERT_TRUE(loaded);
    const int columns = loaded->size.columns, rows = loaded->size.rows;
    for (SubbandFilter filter : {SubbandFilter::integer_53, SubbandFilter::irreversible_97}) {
        std::vector<std::pair<double, double>> uniform;  // rate and MSE, the rate falling
        for (int step = 1; step <= 64; step *= 2) {
            const SubbandResults r = code(loaded->pixels, columns, rows, {filter, 5, step, 0, SubbandSteps::uniform});
            uniform.emplace_back(r.bits_per_pixel, mean_squared_error(loaded->pixels, r.decoded));
        }
        for (int step = 1; step <= 64; step *= 2) {
            const SubbandResults r = code(loaded->pixels, columns, rows, {filter, 5, step, 0});
            const double rate = r.bits_per_pixel, mse = mean_squared_error(loaded->pixels, r.decoded);
            const auto above = std::find_if(uniform.rbegin(), uniform.rend(), [&](auto& u) { return u.first >= rate; });
            ASSERT_TRUE(above != uniform.rend() && above != uniform.rbegin()) << "step " << step << ": outside the curve";
            const auto [high_rate, high_mse] = *above;
            const auto [low_rate, low_mse] = *std::prev(above);
            const double curve = low_mse + (high_mse - low_mse) * (rate - low_rate) / (high_rate - low_rate);
            EXPECT_LT(mse, curve) << (filter == SubbandFilter::integer_53 ? "5/3" : "9/7") << " step " << step;
        }
    }
}

TEST(SubbandCode, ZeroingEveryLevelLeavesOnlyTheLowBand) {
    auto loaded = load_tov_image(std::string(DATA_DIR) + "/lena200.TOV");
    ASSERT_TRUE(loaded);
    const int columns = loaded->size.columns, rows = loaded->size.rows;
    for (SubbandFilter filter : {SubbandFilter::integer_53, SubbandFilter::irreversible_97})
        on_both_paths([&] {
            const SubbandResults r = code(loaded->pixels, columns, rows, {filter, 3, 2, 3});
            const SubbandBand& low = r.band_figures.back();
            ASSERT_EQ(low.orientation, SubbandOrientation::LL);
            EXPECT_GT(low.entropy, 1.0);
            EXPECT_EQ(r.bits_per_pixel, double(low.columns) * double(low.rows) * low.entropy / (double(columns) * double(rows)));
            double detail_energy = 0.0;
            for (std::size_t b = 0; b + 1 < r.band_figures.size(); ++b) {
                EXPECT_EQ(r.band_figures[b].entropy, 0.0) << "band " << b;
                detail_energy += r.band_figures[b].energy_share;
            }
            EXPECT_GT(detail_energy, 0.0);  // measured before they are zeroed
            int grey_detail = 0, detail = 0;
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < columns; ++x)
                    if (x >= low.columns || y >= low.rows) {
                        ++detail;
                        grey_detail += r.bands[std::size_t(y * columns + x)] == 128;
                    }
            EXPECT_EQ(grey_detail, detail);
            // What is left is a blurred picture, far from the input but near it on average.
            const auto mse = [&](const Bytes& a) {
                double sum = 0.0;
                for (std::size_t i = 0; i < a.size(); ++i) sum += std::pow(double(a[i]) - double(loaded->pixels[i]), 2);
                return sum / double(a.size());
            };
            EXPECT_GT(mse(r.decoded), 10.0);
            EXPECT_LT(mse(r.decoded), 2000.0);
        });
}

TEST(SubbandCode, RefusesWhatItDoesNotTake) {
    const Bytes image(16, 0);
    const std::vector<std::pair<SubbandParameters, std::string>> cases{
        {{SubbandFilter::integer_53, 0, 8, 0}, "levels"},    {{SubbandFilter::integer_53, 6, 8, 0}, "levels"},
        {{SubbandFilter::integer_53, 3, 3, 0}, "step"},      {{SubbandFilter::integer_53, 3, 128, 0}, "step"},
        {{SubbandFilter::irreversible_97, 3, 8, 4}, "zeroed"}, {{SubbandFilter::irreversible_97, 3, 8, -1}, "zeroed"},
        {{SubbandFilter::irreversible_97, 3, 8, 0, SubbandSteps(2)}, "band steps"},
    };
    for (const auto& [p, word] : cases) {
        auto r = subband_code({image, 4, 4}, p);
        ASSERT_FALSE(r) << word;
        EXPECT_NE(r.failure().text().find(word), std::string::npos) << r.failure().text();
    }
    EXPECT_FALSE(subband_code({image, 4, 5}, {}));
}

}  // namespace
