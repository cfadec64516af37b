// The figures of `tovtool stats` and `tovtool compare`, and the error image,
// summed over chunks of pixels: the same bits at every thread count, and the
// whole-number parts equal to one plain pass.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "error_image.h"
#include "image_metrics.h"
#include "threads_support.h"

namespace {

std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }


// Besides the odd sizes (each a single chunk, left out under
// ThreadSanitizer): one chunk of 65536 pixels, one pixel more, and several
// chunks with a short last one.
std::vector<PictureSize> metric_sizes() {
    std::vector<PictureSize> sizes;
    if (!under_thread_sanitizer) sizes.assign(odd_sizes.begin(), odd_sizes.end());
    for (PictureSize size : {PictureSize{256, 256}, PictureSize{65537, 1}, PictureSize{1001, 333}}) sizes.push_back(size);
    return sizes;
}

// A coded version of the picture: most pixels off by a little, some by much.
std::vector<std::uint8_t> disturbed(const std::vector<std::uint8_t>& picture) {
    std::vector<std::uint8_t> coded = picture;
    for (std::size_t i = 0; i < coded.size(); ++i)
        if (i % 3 != 0) coded[i] = std::uint8_t(coded[i] + (i % 7 == 0 ? 100 : int(i % 5) - 2));
    return coded;
}

TEST(ImageMetricsThreads, StatisticsAreTheSameBitsAtEveryThreadCount) {
    for (PictureSize size : metric_sizes()) {
        const std::vector<std::uint8_t> picture = textured_picture(size);
        Histogram counted{};
        for (std::uint8_t v : picture) ++counted[v];
        auto figures = [&] {
            const ImageStatistics s = image_statistics(picture);
            return std::tuple(histogram(picture), bits(s.mean), bits(s.standard_deviation), s.minimum, s.maximum,
                              bits(s.entropy), bits(entropy_bits(picture)));
        };
        const auto single = figures();
        EXPECT_EQ(std::get<0>(single), counted) << size_name(size);
        EXPECT_EQ(std::get<5>(single), std::get<6>(single)) << size_name(size) << ": the entropy of its histogram";
        expect_same_at_every_thread_count(figures, "statistics of " + size_name(size));
    }
}

TEST(ImageMetricsThreads, ComparisonAndErrorImageAreTheSameAtEveryThreadCount) {
    for (PictureSize size : metric_sizes()) {
        const std::vector<std::uint8_t> picture = textured_picture(size);
        const std::vector<std::uint8_t> coded = disturbed(picture);
        std::uint64_t squares = 0;
        std::size_t differing = 0;
        int largest = 0;
        std::vector<std::uint8_t> error(picture.size());
        for (std::size_t i = 0; i < picture.size(); ++i) {
            const int d = int(coded[i]) - int(picture[i]);
            squares += std::uint64_t(d * d);
            differing += d != 0;
            largest = std::max(largest, std::abs(d));
            error[i] = error_grey(picture[i], coded[i]);
        }
        auto figures = [&] {
            const ImageComparison c = compare_images(picture, coded);
            std::vector<std::uint8_t> image(picture.size());
            write_error_image(picture, coded, image);
            return std::tuple(bits(c.mse), bits(c.psnr), c.max_difference, c.differing,
                              bits(mean_squared_error(picture, coded)), bits(psnr_db(picture, coded)), image);
        };
        const auto single = figures();
        EXPECT_EQ(std::get<0>(single), bits(double(squares) / double(picture.size()))) << size_name(size);
        EXPECT_EQ(std::get<0>(single), std::get<4>(single)) << size_name(size);
        EXPECT_EQ(std::get<1>(single), std::get<5>(single)) << size_name(size);
        EXPECT_EQ(std::get<2>(single), largest) << size_name(size);
        EXPECT_EQ(std::get<3>(single), differing) << size_name(size);
        EXPECT_TRUE(std::get<6>(single) == error) << size_name(size);
        expect_same_at_every_thread_count(figures, "comparison of " + size_name(size));
    }
    // Equal images: no error, an infinite PSNR.
    const std::vector<std::uint8_t> picture = textured_picture({1001, 333});
    const ImageComparison same = compare_images(picture, picture);
    EXPECT_EQ(same.mse, 0.0);
    EXPECT_EQ(same.psnr, std::numeric_limits<double>::infinity());
    EXPECT_EQ(same.differing, 0u);
}

}  // namespace
