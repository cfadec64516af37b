#include "spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "coder_paths.h"
#include "test_support.h"

namespace {

// The two-dimensional transform as its definition reads: every column and
// then every row through fft_1d, one line at a time.
void reference_fft_2d(std::vector<float>& re, std::vector<float>& im, int n) {
    std::vector<std::complex<float>> line(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) line[std::size_t(i)] = {re[std::size_t(i * n + j)], im[std::size_t(i * n + j)]};
        fft_1d(line);
        for (int i = 0; i < n; ++i) {
            re[std::size_t(i * n + j)] = line[std::size_t(i)].real();
            im[std::size_t(i * n + j)] = line[std::size_t(i)].imag();
        }
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) line[std::size_t(j)] = {re[std::size_t(i * n + j)], im[std::size_t(i * n + j)]};
        fft_1d(line);
        for (int j = 0; j < n; ++j) {
            re[std::size_t(i * n + j)] = line[std::size_t(j)].real();
            im[std::size_t(i * n + j)] = line[std::size_t(j)].imag();
        }
    }
}

// An independent transform in double: the direct DFT with the same sign.
std::vector<std::complex<double>> direct_dft(const std::vector<std::complex<double>>& x) {
    const std::size_t n = x.size();
    std::vector<std::complex<double>> out(n);
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t m = 0; m < n; ++m)
            out[k] += x[m] * std::polar(1.0, 2 * M_PI * double(m * k % n) / double(n));
    return out;
}

TEST(Spectrum, Fft1dAgreesWithADirectDftInDouble) {
    // Float rounding grows with log2 N stages and the recurrence's twiddle
    // error grows with the offset k; for N <= 64 and samples of 0..255 the
    // error stays below 1e-5 of the largest possible magnitude (255 N), which
    // is what this tolerance states.
    for (int n = 1; n <= 64; n *= 2) {
        const auto samples = noise_bytes(std::size_t(n), std::uint32_t(n));
        std::vector<std::complex<float>> fast(static_cast<std::size_t>(n));
        std::vector<std::complex<double>> exact(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) {
            fast[std::size_t(k)] = {float(samples[std::size_t(k)]), float(samples[std::size_t(n - 1 - k)] % 7)};
            exact[std::size_t(k)] = {double(samples[std::size_t(k)]), double(samples[std::size_t(n - 1 - k)] % 7)};
        }
        fft_1d(fast);
        const auto expected = direct_dft(exact);
        for (int k = 0; k < n; ++k)
            EXPECT_LT(std::abs(std::complex<double>(fast[std::size_t(k)]) - expected[std::size_t(k)]), 1e-5 * 255 * n)
                << "N " << n << " k " << k;
    }
}

TEST(Spectrum, TheBatchedTransformIsFft1dToTheBit) {
    for (int n : {1, 2, 4, 8, 16, 64, 128}) {
        const auto samples = noise_bytes(std::size_t(n * n), std::uint32_t(n + 1));
        std::vector<float> ref_re(samples.begin(), samples.end()), ref_im(std::size_t(n * n), 0.0f);
        for (std::size_t k = 0; k < ref_im.size(); ++k) ref_im[k] = float(samples[ref_im.size() - 1 - k] % 9);
        const auto input_re = ref_re, input_im = ref_im;
        reference_fft_2d(ref_re, ref_im, n);
        on_both_paths([&] {
            auto re = input_re, im = input_im;
            fft_2d(re, im, n);
            EXPECT_EQ(re, ref_re) << n;
            EXPECT_EQ(im, ref_im) << n;
            // Taken as real, an imaginary plane of nonsense is not read.
            std::vector<float> real_re(samples.begin(), samples.end()), real_im(std::size_t(n * n), 1e30f);
            std::vector<float> zero_re = real_re, zero_im(std::size_t(n * n), 0.0f);
            fft_2d(real_re, real_im, n, true);
            reference_fft_2d(zero_re, zero_im, n);
            EXPECT_EQ(real_re, zero_re) << n;
            EXPECT_EQ(real_im, zero_im) << n;
        });
    }
}

// The spectrum as its definition reads: the square loaded, the reference
// transform, then the image cleared and the magnitudes written.
std::vector<std::uint8_t> reference_spectrum(std::vector<std::uint8_t> pixels, int columns, int rows, int stride,
                                             bool centred) {
    const int n = spectrum_side(columns, rows);
    const int x0 = (columns - n) / 2, y0 = (rows - n) / 2;
    std::vector<float> re(std::size_t(n * n)), im(std::size_t(n * n), 0.0f);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) re[std::size_t(i * n + j)] = pixels[std::size_t((y0 + i) * stride + x0 + j)];
    reference_fft_2d(re, im, n);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) pixels[std::size_t(y * stride + x)] = 0;
    const int h = n / 2;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int si = centred ? (i + h) % n : i, sj = centred ? (j + h) % n : j;
            const double r = re[std::size_t(si * n + sj)], q = im[std::size_t(si * n + sj)];
            const float m = float(std::sqrt(r * r + q * q) / n);
            pixels[std::size_t((y0 + i) * stride + x0 + j)] = m > 255 ? 255 : std::uint8_t(m);
        }
    return pixels;
}

// The columns x rows of a picture whose rows lie `stride` apart, packed.
std::vector<std::uint8_t> packed(const std::vector<std::uint8_t>& pixels, int columns, int rows, int stride) {
    std::vector<std::uint8_t> rows_only;
    for (int y = 0; y < rows; ++y)
        rows_only.insert(rows_only.end(), pixels.begin() + std::ptrdiff_t(y) * stride,
                         pixels.begin() + std::ptrdiff_t(y) * stride + columns);
    return rows_only;
}

TEST(Spectrum, EqualsItsDefinitionToTheBit) {
    struct Size {
        int columns, rows, stride;
    };
    for (Size size : {Size{64, 64, 64}, Size{300, 200, 302}, Size{17, 40, 17}, Size{256, 256, 256}, Size{3, 2, 4}})
        for (bool centred : {true, false}) {
            const auto image = noise_bytes(std::size_t(size.stride * size.rows), std::uint32_t(size.columns + size.rows));
            const auto expected =
                packed(reference_spectrum(image, size.columns, size.rows, size.stride, centred), size.columns,
                       size.rows, size.stride);
            on_both_paths([&] {
                const auto picture = packed(image, size.columns, size.rows, size.stride);
                auto fast = compute_spectrum({picture, size.columns, size.rows}, centred);
                ASSERT_TRUE(fast);
                EXPECT_EQ(*fast, expected) << size.columns << "x" << size.rows << (centred ? " centred" : "");
            });
        }
}

TEST(Spectrum, LongLinesEqualTheirDefinitionToTheBit) {
    // From 2048 on a line's stages go block by block through three sizes of
    // block, each size ending where the next begins.
    constexpr int n = 2048;
    const auto image = noise_bytes(std::size_t(n) * n, 2048);
    const auto expected = reference_spectrum(image, n, n, n, true);
    on_both_paths([&] {
        auto fast = image;
        auto spectrum = compute_spectrum({fast, n, n}, true);
        ASSERT_TRUE(spectrum);
        fast = *spectrum;
        EXPECT_TRUE(fast == expected);
    });
}

TEST(Spectrum, ACosinePutsItsEnergyAtTwoFrequencies) {
    const int n = 64;
    std::vector<std::uint8_t> image(n * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) image[std::size_t(y * n + x)] = std::uint8_t(std::lround(127 + 100 * std::cos(2 * M_PI * 5 * x / n)));
    auto spectrum = compute_spectrum({image, n, n}, false);
    ASSERT_TRUE(spectrum);
    image = *spectrum;
    // DC at (0, 0); the cosine of 5 cycles along x at (5, 0) and (59, 0).
    EXPECT_EQ(image[0], 255);
    EXPECT_EQ(image[5], 255);         // 100 / 2 * 64 / 64 * 64 -> clamped
    EXPECT_EQ(image[59], 255);
    // Rounding the cosine to whole greys leaves a faint noise floor (a few
    // greys along the first row, where every row adds it up alike).
    int bright = 0;
    for (std::uint8_t v : image) bright += v > 10;
    EXPECT_EQ(bright, 3);
}

void spectrum_edge_cases() {
    {  // 256 x 256: DC at (128, 128) centred, at (0, 0) uncentred; N times the mean.
        auto pixels = std::vector<std::uint8_t>(256 * 256, 1);
        pixels[0] = 0;  // N times the mean is 255.996: clamped to 255
        for (bool centred : {true, false}) {
            auto image = pixels;
            auto spectrum = compute_spectrum({image, 256, 256}, centred);
            ASSERT_TRUE(spectrum);
            image = *spectrum;
            const std::size_t dc = centred ? 128 * 256 + 128 : 0;
            EXPECT_EQ(image[dc], 255);
        }
        auto dark = std::vector<std::uint8_t>(256 * 256, 0);
        dark[5] = 200;  // mean 200 / 65536: N * mean = 0.78
        auto spectrum = compute_spectrum({dark, 256, 256}, true);
        ASSERT_TRUE(spectrum);
        dark = *spectrum;
        EXPECT_EQ(dark[128 * 256 + 128], 0);
    }
    {  // 300 x 200: N = 128 at (86, 36), black outside.
        auto image = noise_bytes(300 * 200, 4);
        auto spectrum = compute_spectrum({image, 300, 200}, true);
        ASSERT_TRUE(spectrum);
        image = *spectrum;
        EXPECT_EQ(spectrum_side(300, 200), 128);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                if (x < 86 || x >= 86 + 128 || y < 36 || y >= 36 + 128) {
                    ASSERT_EQ(image[std::size_t(y * 300 + x)], 0) << x << "," << y;
                }
        EXPECT_GT(image[std::size_t((36 + 64) * 300 + 86 + 64)], 0);
    }
    {  // A constant grey g: only frequency (0, 0), N g clamped.
        auto image = std::vector<std::uint8_t>(16 * 16, 3);
        auto spectrum = compute_spectrum({image, 16, 16}, false);
        ASSERT_TRUE(spectrum);
        image = *spectrum;
        EXPECT_EQ(image[0], 48);
        for (std::size_t k = 1; k < image.size(); ++k) EXPECT_EQ(image[k], 0) << k;
    }
    {  // All black stays black.
        auto image = std::vector<std::uint8_t>(32 * 32, 0);
        auto spectrum = compute_spectrum({image, 32, 32}, true);
        ASSERT_TRUE(spectrum);
        image = *spectrum;
        EXPECT_EQ(image, std::vector<std::uint8_t>(32 * 32, 0));
    }
    {  // One pixel wide: N = 1; the square's pixel keeps its value, the rest go black.
        std::vector<std::uint8_t> image = {10, 20, 30, 40, 50};
        auto spectrum = compute_spectrum({image, 1, 5}, true);
        ASSERT_TRUE(spectrum);
        image = *spectrum;
        EXPECT_EQ(image, (std::vector<std::uint8_t>{0, 0, 30, 0, 0}));
    }
    {  // 255 columns: N = 128, and the spectrum's rows are the picture's own 255 bytes long.
        auto image = std::vector<std::uint8_t>(255 * 200, 77);
        auto spectrum = compute_spectrum({image, 255, 200}, true);
        ASSERT_TRUE(spectrum);
        EXPECT_EQ(spectrum_side(255, 200), 128);
        ASSERT_EQ(spectrum->size(), image.size());
        // A constant picture: frequency (0, 0) alone, at the square's centre (63 + 64, 36 + 64).
        for (std::size_t k = 0; k < spectrum->size(); ++k)
            ASSERT_EQ((*spectrum)[k], k == 100 * 255 + 127 ? 255 : 0) << k;
    }
}

TEST(Spectrum, EdgeCases) {
    on_both_paths(spectrum_edge_cases);
}

// 100 + 50 cos(2 pi 2 x / 8) in every row of an 8 x 8 square: frequency
// (0, 0) has m = 100 * 8 = 800, frequencies (+-2, 0) m = 50 * 8 / 2 = 200,
// every other none.
TEST(LogSpectrum, KnownMagnitudesOnTheLogScale) {
    const std::uint8_t row[8] = {150, 100, 50, 100, 150, 100, 50, 100};
    std::vector<std::uint8_t> image(12 * 9, 7);  // N = 8 at (2, 0); the rest cleared
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) image[std::size_t(y * 12 + 2 + x)] = row[x];
    const auto side_term = std::uint8_t(std::lround(255.0 * std::log(201.0) / std::log(801.0)));
    on_both_paths([&] {
        for (bool centred : {true, false}) {
            auto log_image = image;
            auto spectrum = compute_log_spectrum({log_image, 12, 9}, centred);
            ASSERT_TRUE(spectrum);
            log_image = *spectrum;
            const int c = centred ? 4 : 0;
            std::vector<std::uint8_t> expected(12 * 9, 0);
            auto at = [](int x, int y) { return std::size_t(y * 12 + 2 + x); };
            expected[at(c, c)] = 255;
            expected[at((c + 2) % 8, c)] = side_term;
            expected[at((c + 6) % 8, c)] = side_term;
            EXPECT_EQ(log_image, expected) << (centred ? "centred" : "uncentred");
        }
    });
    EXPECT_EQ(side_term, 202) << "255 ln 201 / ln 801, rounded";

    // A constant picture has one term, a black one none.
    for (std::uint8_t grey : {1, 255, 0}) {
        auto constant = std::vector<std::uint8_t>(16 * 16, grey);
        auto spectrum = compute_log_spectrum({constant, 16, 16}, true);
        ASSERT_TRUE(spectrum);
        constant = *spectrum;
        for (std::size_t k = 0; k < constant.size(); ++k)
            ASSERT_EQ(constant[k], k == 8 * 16 + 8 && grey != 0 ? 255 : 0) << int(grey) << " at " << k;
    }
}

TEST(LogSpectrum, TheScaleOfAMagnitude) {
    struct Case {
        float m, largest;
        int grey;
    };
    const Case cases[] = {
        {0, 800, 0},  {800, 800, 255},     {1, 0, 0},  {0, 0, 0},
        {1, 255, 32}, {254.5f, 255, 255},  // 255 ln 2 / ln 256 = 31.875; 254.91
        {3, 15, 128},                      // 255 ln 4 / ln 16 = 127.5 exactly: halves go up
    };
    for (const Case& c : cases) EXPECT_EQ(log_scaled_grey(c.m, c.largest), c.grey) << c.m << " of " << c.largest;
}

// The magnitudes are compute_spectrum's before its clamp: where the linear
// spectrum shows g < 255, the magnitude lies in [g, g + 1), so its log grey
// lies between those of g and g + 1; the largest (frequency 0, the picture's
// sum over N) shows 255.
TEST(LogSpectrum, TheSameMagnitudesAsTheLinearSpectrum) {
    const auto image = noise_bytes(64 * 64, 11);
    double sum = 0;
    for (std::uint8_t v : image) sum += v;
    const float largest = float(sum / 64);
    on_both_paths([&] {
        auto linear = image, log_image = image;
        auto spectrum = compute_spectrum({linear, 64, 64}, true);
        ASSERT_TRUE(spectrum);
        linear = *spectrum;
        auto log_spectrum = compute_log_spectrum({log_image, 64, 64}, true);
        ASSERT_TRUE(log_spectrum);
        log_image = *log_spectrum;
        EXPECT_EQ(log_image[32 * 64 + 32], 255);
        int compared = 0;
        for (std::size_t k = 0; k < image.size(); ++k) {
            if (linear[k] == 255) continue;
            const float g = linear[k];
            ASSERT_GE(log_image[k], log_scaled_grey(g, largest)) << k;
            ASSERT_LE(log_image[k], log_scaled_grey(g + 1, largest)) << k;
            ++compared;
        }
        EXPECT_GT(compared, 4000);
    });
}

}  // namespace
