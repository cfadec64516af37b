// What the three still demos share, tried on each.
#include <gtest/gtest.h>

#include <filesystem>

#include "demo_frame.h"
#include "demo_session.h"

namespace {

TEST(StillDemoDialogs, AFailedRunClearsTheReadOutOfTheRunBefore) {
    for (Demo which : {Demo::pcm, Demo::dpcm, Demo::subsample}) {
        SCOPED_TRACE(int(which));
        TempDir images;  // the first test image only
        std::filesystem::copy_file(std::string(DATA_DIR) + "/camm200.TOV", images.file("camm200.TOV"));
        DemoSession s(which, images.path() + "/");
        ModalRecorder modals;
        s.dialog->click(id_run);
        ASSERT_EQ(s.starts.lines.size(), which == Demo::dpcm ? 2u : 1u);
        EXPECT_NE(s.dialog->text(quality_readout), "");
        s.dialog->click(101);  // an image that is not there
        s.dialog->click(id_run);
        ASSERT_EQ(modals.shown.size(), 1u);
        EXPECT_EQ(modals.shown[0].message, "Can't open input file.");
        EXPECT_EQ(s.dialog->text(quality_readout), "") << "the figures of the run before stayed";
    }
}

}  // namespace
