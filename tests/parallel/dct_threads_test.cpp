#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "block_dct.h"
#include "cpu_features.h"
#include "threads_support.h"

namespace {

// Besides the odd sizes, pictures of several groups of block rows: the last
// group shorter, rows and columns that no block divides, one block row per
// group (16 x 16 blocks on 2100 columns) and a narrow picture of tall groups.
constexpr std::array<PictureSize, 3> group_sizes{{{1000, 203}, {2100, 40}, {37, 1999}}};

// Every image the coder makes and the bits of its rate.
std::vector<std::uint8_t> coded_bytes(const std::vector<std::uint8_t>& picture, PictureSize size, const DctParameters& p) {
    auto results = dct_code({picture, size.columns, size.rows}, p);
    if (!results) {
        const std::string failure = "failed: " + results.error();
        return {failure.begin(), failure.end()};
    }
    std::vector<std::uint8_t> bytes = results->decoded;
    bytes.insert(bytes.end(), results->coefficients.begin(), results->coefficients.end());
    bytes.insert(bytes.end(), results->error.begin(), results->error.end());
    std::uint8_t bits[sizeof(double)];
    std::memcpy(bits, &results->bits_per_pixel, sizeof bits);
    bytes.insert(bytes.end(), bits, bits + sizeof bits);
    return bytes;
}

}  // namespace

TEST(DctThreads, EveryResultIsTheSameAtEveryThreadCountOnBothPaths) {
    // Each block size; all coefficients kept and few; fine and coarse steps
    // (a step of 1 gives the widest spread of counts to add).
    const std::array<DctParameters, 5> cases{{{4, 1, 1}, {8, 64, 16}, {8, 10, 128}, {16, 100, 4}, {16, 256, 1}}};
    std::vector<PictureSize> sizes(odd_sizes.begin(), odd_sizes.end());
    sizes.insert(sizes.end(), group_sizes.begin(), group_sizes.end());
    for (bool plain : {false, true}) {
        if (plain && under_thread_sanitizer) continue;  // the same jobs, other kernels inside the chunks
        const ForcedPlainPath path(plain);
        for (PictureSize size : sizes) {
            const std::vector<std::uint8_t> picture = textured_picture(size);
            for (std::size_t k = 0; k < cases.size(); k += under_thread_sanitizer ? 3 : 1) {
                const DctParameters& p = cases[k];
                expect_same_at_every_thread_count([&] { return coded_bytes(picture, size, p); },
                                                  size_name(size) + " N " + std::to_string(p.block) + " K " +
                                                      std::to_string(p.keep) + " step " + std::to_string(p.step) +
                                                      (plain ? " plain" : " AVX2"));
            }
        }
    }
}

TEST(DctThreads, GroupsAddUpToTheWholePictureCodedAtOnce) {
    // The groups' counts summed give the rate of the whole: a picture of
    // several groups whose halves repeat each other has the rate of one half
    // coded alone only if no group's counts are lost or added twice.
    const PictureSize half{1000, 200};
    const std::vector<std::uint8_t> top = textured_picture(half);
    std::vector<std::uint8_t> both = top;
    both.insert(both.end(), top.begin(), top.end());
    for (int threads : thread_counts) {
        ThreadCountGuard guard(threads);
        auto one = dct_code({top, half.columns, half.rows}, {8, 64, 8});
        auto two = dct_code({both, half.columns, 2 * half.rows}, {8, 64, 8});
        ASSERT_TRUE(one.ok() && two.ok());
        EXPECT_EQ(one->bits_per_pixel, two->bits_per_pixel) << threads << " threads";
        EXPECT_TRUE(std::equal(one->decoded.begin(), one->decoded.end(), two->decoded.begin() + long(top.size())))
            << threads << " threads";
    }
}
