#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "coder.h"
#include "dct_coder.h"
#include "dpcm_tables.h"
#include "jpeg_coder.h"
#include "rd_curves.h"
#include "threads_support.h"

namespace {

// A small picture named after a test image, so DPCM finds its table row; the
// VQ curves train on small pictures of their own.
struct SmallRd {
    std::vector<std::uint8_t> pixels = textured_picture({41, 23});
    std::vector<std::vector<std::uint8_t>> others;
    RdOptions options;

    SmallRd() {
        const std::vector<std::string> names = rd_training_names("camm200");
        for (std::size_t k = 0; k < names.size(); ++k) others.push_back(textured_picture({17 + int(k), 9}, 11 + k));
        for (std::size_t k = 0; k < names.size(); ++k) options.vq_training.push_back({others[k], 17 + int(k), 9});
    }
    NamedPicture image() const { return {{pixels, 41, 23}, "camm200"}; }
};

// Every point's figures; the names and order of the curves come with them.
std::string table_of(const Result<RdCurveSet>& set) {
    if (!set) return "failed: " + set.error();
    return rd_csv(*set);
}

}  // namespace

TEST(RdThreads, EveryTechniquesCurvesAreTheSameAtEveryThreadCount) {
    const SmallRd small;
    for (const CoderDescriptor* coder : coder_registry())
        expect_same_at_every_thread_count(
            [&] { return table_of(rd_curves(*coder, small.image(), small.options)); },
            "technique " + std::string(coder->name));
    expect_same_at_every_thread_count([&] { return table_of(rd_best_curves(small.image(), small.options)); },
                                      "the best of each");
}

TEST(RdThreads, TheFirstFailingPointInOrderIsTheFailure) {
    // A picture too small for a 16 x 16 DCT block fails at that curve's first
    // point, after the 4 x 4 and 8 x 8 curves; every thread count says so.
    std::vector<std::uint8_t> pixels = textured_picture({5, 3});
    const NamedPicture tiny{{pixels, 5, 3}, "camm200"};
    expect_same_at_every_thread_count([&] { return table_of(rd_curves(dct_coder, tiny, {})); },
                                      "a failing DCT");
}

TEST(RdThreads, CountsRiseOneAtATimeFromEveryThread) {
    const SmallRd small;
    for (int threads : thread_counts) {
        ThreadCountGuard guard(threads);
        std::vector<int> heard;
        auto set = rd_curves(jpeg_coder, small.image(), small.options, [&](int done, int total) {
            heard.push_back(done);
            EXPECT_EQ(total, 40);
            return true;
        });
        ASSERT_TRUE(set) << set.error();
        std::vector<int> expected;
        for (int k = 0; k <= 40; ++k) expected.push_back(k);
        EXPECT_EQ(heard, expected) << threads << " threads";
    }
}
