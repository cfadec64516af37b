// Subsampling in two parallel passes, the horizontal one over chunks of rows
// and the vertical one over bands of block rows: the same bytes as the
// definition, at every thread count, on both paths.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cpu_features.h"
#include "subsample.h"
#include "threads_support.h"

namespace {

// Every kept sample filtered straight from the definition: the horizontal
// results at the kept columns of every row, then the vertical ones from them.
std::vector<std::uint8_t> defined_subsample(const std::vector<std::uint8_t>& x, PictureSize size, int c, int taps,
                                            PrefilterWindow window) {
    const int C = size.columns, R = size.rows;
    std::vector<std::uint8_t> kept = x;
    if (taps != 0) {
        const std::vector<double> h = design_prefilter(taps, 0.5 / c, window);
        const int half = taps / 2;
        auto filtered = [&](auto sample) {
            double v = h[std::size_t(half)] * sample(0) + 0.5;
            for (int i = 0; i < half; ++i) v = v + h[std::size_t(i)] * double(sample(half - i) + sample(i - half));
            return std::uint8_t(int(v < 0 ? 0 : (v > 255 ? 255 : v)));
        };
        auto at = [&](const std::vector<std::uint8_t>& image, int col, int row) {
            return col < 0 || col >= C || row < 0 || row >= R ? 0 : int(image[std::size_t(row) * C + std::size_t(col)]);
        };
        std::vector<std::uint8_t> horizontal(x.size());
        for (int y = 0; y < R; ++y)
            for (int p = 0; p < C; p += c)
                horizontal[std::size_t(y) * C + std::size_t(p)] = filtered([&](int d) { return at(x, p + d, y); });
        for (int q = 0; q < R; q += c)
            for (int p = 0; p < C; p += c)
                kept[std::size_t(q) * C + std::size_t(p)] = filtered([&](int d) { return at(horizontal, p, q + d); });
    }
    std::vector<std::uint8_t> result(x.size());
    for (int y = 0; y < R; ++y)
        for (int col = 0; col < C; ++col)
            result[std::size_t(y) * C + std::size_t(col)] = kept[std::size_t(y / c * c) * C + std::size_t(col / c * c)];
    return result;
}

TEST(SubsampleThreads, EqualsTheDefinitionAtEveryThreadCount) {
    struct Case {
        int factor, taps;
        PrefilterWindow window;
    };
    const Case cases[] = {{2, 21, PrefilterWindow::hamming}, {2, 0, PrefilterWindow::hamming},
                          {32, 21, PrefilterWindow::hamming},  {4, 5, PrefilterWindow::triangular},
                          {8, 13, PrefilterWindow::rectangular}, {16, 9, PrefilterWindow::hamming}};
    // Besides the odd sizes (each a single chunk): several chunks of rows
    // and, at every factor, several bands of block rows, none of them dividing
    // the image (4099 columns make chunks of 15 rows and bands of 60 rows'
    // worth). Under ThreadSanitizer only the first of those.
    std::vector<PictureSize> sizes;
    if (!under_thread_sanitizer) sizes.assign(odd_sizes.begin(), odd_sizes.end());
    sizes.push_back({4099, 100});
    if (!under_thread_sanitizer) sizes.push_back({301, 1500});
    // Under ThreadSanitizer the first three: both passes, and the spreading alone.
    const std::span<const Case> taken = under_thread_sanitizer ? std::span(cases).first(3) : std::span(cases);
    for (PictureSize size : sizes) {
        const std::vector<std::uint8_t> picture = textured_picture(size);
        for (const Case& c : taken) {
            const auto expected = defined_subsample(picture, size, c.factor, c.taps, c.window);
            for (bool plain : {false, true}) {
                const ForcedPlainPath path(plain);
                auto code = [&] {
                    auto image = picture;
                    image = *subsample_image({image, size.columns, size.rows}, c.factor, c.taps, c.window);
                    return image;
                };
                const std::string what = size_name(size) + " c " + std::to_string(c.factor) + " n " +
                                         std::to_string(c.taps) + (plain ? " plain" : "");
                EXPECT_TRUE(code() == expected) << what << " differs from the definition";
                expect_same_at_every_thread_count(code, what);
            }
        }
    }
}

}  // namespace
