/*
 * Checks the prefilter's taps and the subsampling of 8-bit images, first on small cases with known
 * answers, then against a slow reference that copies the image before each pass. The reference
 * takes its taps from design_prefilter, as the tests do, so the sweep at the end compares
 * filtering, rounding and block filling, while the Prefilter tests check the taps themselves.
 * Expected bytes are compared exactly, without a tolerance.
 */
#include "subsample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "coder_paths.h"
#include "test_support.h"

namespace {

// Subsampling as its definition reads, with two buffers: every kept sample
// filtered from a copy of the previous pass, pixel by pixel with bounds tests.
std::vector<std::uint8_t> reference_subsample(std::vector<std::uint8_t> x, int C, int R, int c, int n, PrefilterWindow w) {
    // Outside the picture every sample is 0, neither mirrored nor repeated; this is what moves the
    // border values in the grey test below.
    auto at = [&](const std::vector<std::uint8_t>& image, int col, int row) -> int {
        return col < 0 || col >= C || row < 0 || row >= R ? 0 : image[std::size_t(row * C + col)];
    };
    // h holds half of a symmetric filter, outermost tap first and centre last. Five taps give
    // three entries: h[2] weights the sample itself, h[1] the two at distance 1, h[0] the two at
    // distance 2.
    auto filtered = [&](const std::vector<double>& h, auto sample) {
        const int half = int(h.size()) - 1;
        // Starting with 0.5 turns the truncation below into rounding to nearest. Keep the order of
        // the additions: another order can change the last bit of the sum, and so the byte when
        // the sum lies next to a whole number.
        double v = h[std::size_t(half)] * sample(0) + 0.5;
        for (int i = 0; i < half; ++i) v = v + h[std::size_t(i)] * double(sample(half - i) + sample(-(half - i)));
        // Negative taps can carry the sum below 0 or above 255, so it is limited before the
        // narrowing to a byte.
        v = v < 0 ? 0 : (v > 255 ? 255 : v);
        return std::uint8_t(int(v));
    };
    if (n != 0) {
        const auto h = design_prefilter(n, 0.5 / c, w);
        const auto before = x;
        // Columns that are dropped need no filtering, but every row does, since the vertical pass
        // reads the rows between the kept ones.
        for (int y = 0; y < R; ++y)
            for (int p = 0; p < C; p += c)
                x[std::size_t(y * C + p)] = filtered(h, [&](int d) { return at(before, p + d, y); });
        // The second pass reads bytes already rounded by the first, so rounding happens twice.
        const auto horizontal = x;
        for (int p = 0; p < C; p += c)
            for (int q = 0; q < R; q += c)
                x[std::size_t(q * C + p)] = filtered(h, [&](int d) { return at(horizontal, p, q + d); });
    }
    std::vector<std::uint8_t> result(x.size());
    // Integer division finds the top left sample of the block: with c = 16, column 199 takes
    // column 192.
    for (int y = 0; y < R; ++y)
        for (int col = 0; col < C; ++col) result[std::size_t(y * C + col)] = x[std::size_t((y / c * c) * C + col / c * c)];
    return result;
}

std::vector<std::uint8_t> random_image(int C, int R, std::uint32_t seed) {
    return noise_bytes(std::size_t(C) * std::size_t(R), seed);
}

constexpr PrefilterWindow windows[] = {PrefilterWindow::rectangular, PrefilterWindow::triangular, PrefilterWindow::hamming};

TEST(Prefilter, FiveRectangularTapsAtFactorTwo) {
    const auto h = design_prefilter(5, 0.25, PrefilterWindow::rectangular);
    ASSERT_EQ(h.size(), 3u);
    // At cut-off 0.25 the ideal taps are 0.5 at the centre, 1 / pi at distance 1 and 0 at distance
    // 2; dividing by their sum, about 1.1366, gives 0.4399 and 0.2801.
    const double sum = 0.5 + 2 / 3.141592653589793;
    EXPECT_NEAR(h[2], 0.5 / sum, 1e-15);
    EXPECT_NEAR(h[1], (1 / 3.141592653589793) / sum, 1e-15);
    EXPECT_NEAR(h[0], 0.0, 1e-16);
    EXPECT_NEAR(h[2], 0.4399, 1e-4);
    EXPECT_NEAR(h[1], 0.2801, 1e-4);
}

TEST(Prefilter, WindowsAndUnitGain) {
    for (int n : {5, 9, 13, 17, 21})
        for (int c : {1, 2, 4, 8, 16, 32})
            for (PrefilterWindow w : windows) {
                const auto h = design_prefilter(n, 0.5 / c, w);
                double sum = h.back();
                for (std::size_t i = 0; i + 1 < h.size(); ++i) sum += 2 * h[i];
                EXPECT_NEAR(sum, 1.0, 1e-12) << n << " " << c;
                EXPECT_NEAR(prefilter_response(h, 0.0), 1.0, 1e-12);
                if (w == PrefilterWindow::triangular) {
                    EXPECT_EQ(h[0], 0.0) << "the outermost taps of a triangle are 0";
                }
            }
    const auto hamming = design_prefilter(21, 0.25, PrefilterWindow::hamming);
    EXPECT_LT(std::fabs(prefilter_response(hamming, 0.45)), 0.01) << "it stops what the subsampling would fold";
}

TEST(Subsample, IdentityCases) {
    const auto image = random_image(37, 23, 5);
    auto plain = image;
    plain = *subsample_image({plain, 37, 23}, 1, 0, PrefilterWindow::rectangular);
    EXPECT_EQ(plain, image);
    // At factor 1 the cut-off is 0.5, where the ideal filter is 1 at the centre and 0 at every
    // other whole distance, so rounding gives each byte back.
    for (PrefilterWindow w : windows) {
        auto filtered = image;
        filtered = *subsample_image({filtered, 37, 23}, 1, 5, w);
        EXPECT_EQ(filtered, image) << int(w);
    }
}

TEST(Subsample, DecimationRepeatsTheKeptSamples) {
    std::vector<std::uint8_t> image = {10, 20, 30, 40, 50, 60, 70, 80};
    image = *subsample_image({image, 4, 2}, 2, 0, PrefilterWindow::rectangular);
    EXPECT_EQ(image, (std::vector<std::uint8_t>{10, 10, 30, 30, 10, 10, 30, 30}));
}

TEST(Subsample, TheTriangleActsAsOneTapShorter) {
    const auto image = random_image(40, 40, 9);
    auto five = image, three_rect = image;
    five = *subsample_image({five, 40, 40}, 2, 5, PrefilterWindow::triangular);
    const auto h = design_prefilter(5, 0.25, PrefilterWindow::triangular);
    EXPECT_EQ(h[0], 0.0);
    EXPECT_GT(h[1], 0.0);
    EXPECT_EQ(five, reference_subsample(image, 40, 40, 2, 5, PrefilterWindow::triangular));
}

TEST(Subsample, UniformGreyDarkensOnlyNearTheBorders) {
    std::vector<std::uint8_t> image(64 * 64, 200);
    image = *subsample_image({image, 64, 64}, 4, 13, PrefilterWindow::hamming);
    // Kept samples from 8 to 56 see no black within their 6 pixels. Sample 0
    // loses its near, positive taps to the black outside and comes out
    // darker; sample 60 loses only its far taps (4 to 6 pixels off, 0 and
    // negative for this cut-off), so it changes the other way.
    EXPECT_EQ(image[std::size_t(32 * 64 + 32)], 200);
    EXPECT_EQ(image[std::size_t(8 * 64 + 8)], 200);
    EXPECT_EQ(image[std::size_t(56 * 64 + 56)], 200);
    EXPECT_LT(image[0], 200);
    EXPECT_LT(image[std::size_t(32 * 64 + 0)], 200);
    // Column 63 shows kept sample 60, the last multiple of 4.
    EXPECT_GT(image[std::size_t(32 * 64 + 63)], 200);
    EXPECT_GT(image[std::size_t(63 * 64 + 32)], 200);
}

TEST(Subsample, PartialBlocksShowTheirKeptSample) {
    auto image = random_image(200, 200, 3);
    const auto original = image;
    image = *subsample_image({image, 200, 200}, 16, 0, PrefilterWindow::rectangular);
    // 200 is 12 blocks of 16 and 8 pixels over: 191 ends the block from 176, and 192 starts the
    // partial one.
    for (int y : {0, 191, 192, 199})
        for (int x : {0, 191, 192, 199})
            EXPECT_EQ(image[std::size_t(y * 200 + x)], original[std::size_t((y / 16 * 16) * 200 + x / 16 * 16)]) << x << "," << y;
}

TEST(Subsample, EqualsTheTwoBufferDefinitionEverywhere) {
    // Some sizes are smaller than the filter's reach (10 pixels each way for 21 taps) or than the
    // factor, so both edges fall within one sum or a single column is kept.
    const std::pair<int, int> sizes[] = {{64, 48}, {37, 23}, {200, 13}, {5, 70}, {1, 1}, {33, 1}};
    for (auto [C, R] : sizes)
        for (int c : {1, 2, 4, 8, 16, 32})
            for (int n : {0, 5, 9, 13, 17, 21})
                for (PrefilterWindow w : windows) {
                    const auto image = random_image(C, R, std::uint32_t(C * 7 + R + c + n));
                    const auto expected = reference_subsample(image, C, R, c, n, w);
                    on_both_paths([&] {
                        auto fast = image;
                        fast = *subsample_image({fast, C, R}, c, n, w);
                        ASSERT_EQ(fast, expected) << C << "x" << R << " c" << c << " n" << n << " w" << int(w);
                    });
                    // A failed ASSERT leaves just the lambda, so the loops need their own way out.
                    if (HasFatalFailure()) return;
                }
}

}  // namespace
