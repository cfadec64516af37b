// The SSIM summed over chunks of 32 map rows, each row across bands of 256
// columns: the same bits at every thread count, and on both paths.
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cpu_features.h"
#include "ssim.h"
#include "threads_support.h"

namespace {

// The shared odd sizes that have a map, a single column of it, and sizes
// with several chunks and bands whose last ones are short (a chunk of one
// row; a band of 78 columns, and one of 252, so that the AVX2 kernels' tails
// run too).
std::vector<PictureSize> ssim_sizes() {
    std::vector<PictureSize> sizes;
    if (!under_thread_sanitizer)
        for (PictureSize size : odd_sizes)
            if (size.columns >= 11 && size.rows >= 11) sizes.push_back(size);
    for (PictureSize size : {PictureSize{11, 300}, PictureSize{600, 75}, PictureSize{1030, 300}}) sizes.push_back(size);
    return sizes;
}

// A coded version of the picture: most pixels off by a little, some by much.
std::vector<std::uint8_t> disturbed(const std::vector<std::uint8_t>& picture) {
    std::vector<std::uint8_t> coded = picture;
    for (std::size_t i = 0; i < coded.size(); ++i)
        if (i % 3 != 0) coded[i] = std::uint8_t(coded[i] + (i % 7 == 0 ? 100 : int(i % 5) - 2));
    return coded;
}

std::uint64_t ssim_bits(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, PictureSize size) {
    auto value = ssim({a, size.columns, size.rows}, b);
    EXPECT_TRUE(value && value->has_value()) << size_name(size);
    return value && value->has_value() ? std::bit_cast<std::uint64_t>(**value) : 0;
}

TEST(SsimThreads, TheSameBitsAtEveryThreadCountAndOnBothPaths) {
    for (PictureSize size : ssim_sizes()) {
        const std::vector<std::uint8_t> picture = textured_picture(size);
        const std::vector<std::uint8_t> coded = disturbed(picture);
        std::optional<std::uint64_t> processor_path;
        for (bool plain : {false, true}) {
            const ForcedPlainPath path(plain);
            const std::string what = size_name(size) + (plain ? ", plain path" : ", processor's path");
            expect_same_at_every_thread_count([&] { return ssim_bits(picture, coded, size); }, what);
            const std::uint64_t single = [&] {
                ThreadCountGuard one(1);
                return ssim_bits(picture, coded, size);
            }();
            if (processor_path)
                EXPECT_EQ(single, *processor_path) << what;
            else
                processor_path = single;
        }
    }
}

}  // namespace
