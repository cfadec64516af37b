// Subsampling's own cases of its dialog (what every still demo does is tried
// in tests/still_demo).
#include <gtest/gtest.h>

#include "prefilter.h"
#include "still_demo_cases.h"

namespace {

using namespace subsample_ids;

// The window chosen stays while the prefilter is off, and is the run's again
// when it is on.
TEST(SubsampleDialog, TheWindowChoiceSurvivesBeingGreyed) {
    DemoSession s(Demo::subsample);
    s.dialog->click(prefilter_box);
    s.dialog->click(hamming);
    s.dialog->click(prefilter_box);
    EXPECT_FALSE(s.dialog->enabled(hamming));
    EXPECT_TRUE(s.dialog->checked(hamming));
    EXPECT_EQ(s.demo->value("window"), double(PrefilterWindow::rectangular)) << "off: no window to speak of";
    s.dialog->click(prefilter_box);
    EXPECT_TRUE(s.dialog->enabled(hamming));
    EXPECT_EQ(s.demo->value("window"), double(PrefilterWindow::hamming));
}

// A prefilter without subsampling keeps every sample: the picture as it was.
TEST(SubsampleDialog, PrefilterAloneLeavesTheImageAsItIs) {
    DemoSession s(Demo::subsample);
    s.dialog->click(astronaut_button);
    s.dialog->click(prefilter_box);
    s.dialog->click(hamming);
    s.dialog->click(id_run);
    ASSERT_EQ(s.starts.lines.size(), 1u);
    EXPECT_EQ(load_tov_image(viewer_file_of(s.starts.lines[0]))->pixels, test_image("lena200").pixels);
}

}  // namespace
