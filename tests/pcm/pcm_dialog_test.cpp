// PCM's own cases of its dialog (what every still demo does is tried in
// tests/still_demo): the quantiser's levels, and the random source that goes
// on from run to run.
#include <gtest/gtest.h>

#include "pcm_code.h"
#include "still_demo_cases.h"

namespace {

using namespace pcm_ids;

std::vector<std::uint8_t> last_result(const DemoSession& s) {
    return load_tov_image(viewer_file_of(s.starts.lines.back()))->pixels;
}

TEST(PcmDialog, ResultsAreTheQuantisersLevels) {
    DemoSession s(Demo::pcm);
    s.dialog->press_enter();  // all boxes clear: the image itself
    const std::vector<std::uint8_t> camman = test_image("camm200").pixels;
    EXPECT_EQ(last_result(s), camman);

    s.dialog->click(quantisation_box);
    s.dialog->click(id_run);  // b = 3: each pixel the middle of its eighth
    std::vector<std::uint8_t> expected = camman;
    for (auto& x : expected) x = std::uint8_t((x & 0xE0) | 16);
    EXPECT_EQ(last_result(s), expected);
}

// The process has one random source, at state 1 when it starts: a second
// dithered run draws where the first stopped.
TEST(PcmDialog, TheRandomSourceGoesOnFromRunToRun) {
    DemoSession s(Demo::pcm);
    s.dialog->click(quantisation_box);
    s.dialog->click(dithering_box);
    s.dialog->click(id_run);
    s.dialog->click(id_run);
    ASSERT_EQ(s.starts.lines.size(), 2u);
    RandomSource source;
    const TovImage camman = test_image("camm200");
    const std::vector<std::uint8_t> first = *pcm_code(camman.view(), {3, 1.0, 0.0}, source);
    const std::vector<std::uint8_t> second = *pcm_code(camman.view(), {3, 1.0, 0.0}, source);
    ASSERT_NE(first, second) << "two draws that differ";
    EXPECT_EQ(load_tov_image(viewer_file_of(s.starts.lines[0]))->pixels, first);
    EXPECT_EQ(load_tov_image(viewer_file_of(s.starts.lines[1]))->pixels, second);
}

}  // namespace
