#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cpu_features.h"
#include "subband.h"
#include "threads_support.h"

namespace {

struct Setting {
    SubbandParameters p;
    const char* name;
};
const Setting settings[] = {
    {{SubbandFilter::irreversible_97, 5, 8, 0}, "9/7 L 5 step 8"},
    {{SubbandFilter::irreversible_97, 2, 1, 1}, "9/7 L 2 step 1 D 1"},
    {{SubbandFilter::integer_53, 5, 4, 2}, "5/3 L 5 step 4 D 2"},
    {{SubbandFilter::integer_53, 3, 1, 0}, "5/3 L 3 step 1"},
};

// The coder's chunks are 64 rows of a level, spread over the threads on
// levels of more than 2^16 samples and run in order on smaller ones (the
// shared odd sizes: the same chunks, in order). Sizes that spread the first
// level, or the first two, and leave a short last chunk (one row, two), each
// with a setting or two (the program also runs under ThreadSanitizer).
constexpr PictureSize spread_sizes[] = {
    {70, 1025},   // level 1 in 17 chunks
    {1030, 260},  // levels 1 and 2, the second in 3
    {283, 258},
};
struct SpreadCase {
    PictureSize size;
    const Setting* setting;
};
const SpreadCase spread_cases[] = {
    {spread_sizes[0], &settings[0]}, {spread_sizes[0], &settings[3]}, {spread_sizes[1], &settings[1]},
    {spread_sizes[1], &settings[2]}, {spread_sizes[2], &settings[0]},
};

// Every byte of a result: its pictures, its rate and each band's figures.
std::vector<std::uint8_t> result_bytes(const SubbandResults& r) {
    std::vector<std::uint8_t> bytes;
    for (const std::vector<std::uint8_t>* picture : {&r.decoded, &r.bands, &r.error})
        bytes.insert(bytes.end(), picture->begin(), picture->end());
    std::vector<double> figures{r.bits_per_pixel};
    for (const SubbandBand& band : r.band_figures) {
        figures.push_back(band.entropy);
        figures.push_back(band.energy_share);
    }
    const std::size_t at = bytes.size();
    bytes.resize(at + figures.size() * sizeof(double));
    std::memcpy(bytes.data() + at, figures.data(), figures.size() * sizeof(double));
    return bytes;
}

std::vector<std::uint8_t> code(const std::vector<std::uint8_t>& picture, PictureSize size, const SubbandParameters& p) {
    auto coded = subband_code({picture, size.columns, size.rows}, p);
    EXPECT_TRUE(coded);
    return coded ? result_bytes(*coded) : std::vector<std::uint8_t>{};
}

}  // namespace

// Each case under both rules for the bands' steps.
TEST(SubbandThreads, EveryThreadCountGivesTheSameBytes) {
    std::vector<SpreadCase> cases(std::begin(spread_cases), std::end(spread_cases));
    for (PictureSize size : odd_sizes)
        for (const Setting& s : settings) cases.push_back({size, &s});
    for (bool plain : {false, true}) {
        const ForcedPlainPath path(plain);
        for (const SpreadCase& c : cases) {
            const std::vector<std::uint8_t> picture = textured_picture(c.size);
            for (SubbandSteps steps : {SubbandSteps::weighted, SubbandSteps::uniform}) {
                SubbandParameters p = c.setting->p;
                p.steps = steps;
                expect_same_at_every_thread_count([&] { return code(picture, c.size, p); },
                                                  std::string(c.setting->name) +
                                                      (steps == SubbandSteps::uniform ? " uniform" : " weighted") +
                                                      " at " + size_name(c.size) +
                                                      (plain ? ", plain path" : ", processor's path"));
            }
        }
    }
}

// Each chunk's rows come out of the columns' lifting as one pass down the
// whole level would leave them only if its halo of rows is right: then the
// 5/3 bank at one step of 1 in every band gives the picture back, at every
// level across every chunk's edges.
TEST(SubbandThreads, ChunkEdgesKeepTheIntegerBankLossless) {
    const ThreadCountGuard threads(3);
    std::vector<PictureSize> sizes(odd_sizes.begin(), odd_sizes.end());
    sizes.insert(sizes.end(), std::begin(spread_sizes), std::end(spread_sizes));
    for (PictureSize size : sizes) {
        const std::vector<std::uint8_t> picture = textured_picture(size, 11);
        for (int levels = 1; levels <= 5; ++levels) {
            auto coded = subband_code({picture, size.columns, size.rows},
                                      {SubbandFilter::integer_53, levels, 1, 0, SubbandSteps::uniform});
            ASSERT_TRUE(coded);
            EXPECT_EQ(coded->decoded, picture) << size_name(size) << " L " << levels;
        }
    }
}
