// The subsampling dialog driven headless through the layer.
#include "subsample_dialog.h"

#include <gtest/gtest.h>

#include "gui_support.h"
#include "image_metrics.h"
#include "subsample.h"
#include "test_support.h"
#include "tov_file.h"

namespace {

struct SubsampleSession {
    TempDir temp;
    DirConfig config{"/opt/demo/", std::string(DATA_DIR) + "/", temp.path() + "/", "", ""};
    SubsampleDialog demo{config};
    std::unique_ptr<Dialog> dialog = open_dialog(demo.layout(), demo.procedure());
    StartRecorder starts;

    std::string last_caption() const { return viewer_caption_of(starts.lines.back()); }
    std::vector<std::uint8_t> last_result() const { return load_tov_image(viewer_file_of(starts.lines.back()))->pixels; }
};

std::vector<std::uint8_t> image(const char* name) {
    return load_tov_image(std::string(DATA_DIR) + "/" + name + ".TOV")->pixels;
}

TEST(SubsampleDialog, StartsWithBothGroupsGreyed) {
    SubsampleSession s;
    EXPECT_TRUE(s.dialog->checked(320));
    for (int id : {311, 312, 320, 321, 322, 331, 332}) EXPECT_FALSE(s.dialog->enabled(id)) << id;
    EXPECT_EQ(s.dialog->text(312), "17");
    EXPECT_EQ(s.dialog->text(332), "2");
    EXPECT_EQ(s.dialog->scroll_range(311), std::make_pair(0, 4));
}

TEST(SubsampleDialog, TheWindowChoiceSurvivesBeingGreyed) {
    SubsampleSession s;
    s.dialog->click(310);
    EXPECT_TRUE(s.dialog->enabled(321));
    s.dialog->click(322);
    s.dialog->click(310);
    EXPECT_FALSE(s.dialog->enabled(322));
    EXPECT_TRUE(s.dialog->checked(322));
    s.dialog->click(310);
    EXPECT_TRUE(s.dialog->enabled(322));
    EXPECT_EQ(s.demo.window(), PrefilterWindow::hamming);
}

TEST(SubsampleDialog, CaptionsAndResultsOfTheExamples) {
    struct Case {
        const char* name;
        std::function<void(Dialog&)> set;
        const char* caption;
    };
    const Case cases[] = {
        {"both clear", [](Dialog&) {}, "Camman"},
        {"prefilter 17 Hamming on Astronaut",
         [](Dialog& d) {
             d.click(102);
             d.click(310);
             d.click(322);
         },
         "Astronaut;~~PF:~[17,Hamm]"},
        {"subsampling at position 2",
         [](Dialog& d) {
             d.click(330);
             d.send_scroll(331, ScrollCode::page_right);
         },
         "Camman;~~SS:~[8]"},
        {"both, triangular 5 taps, factor 32",
         [](Dialog& d) {
             d.click(310);
             d.click(321);
             d.send_scroll(311, ScrollCode::top);
             d.click(330);
             d.send_scroll(331, ScrollCode::bottom);
         },
         "Camman;~~PF:~[5,Triang];~~SS:~[32]"},
    };
    for (const Case& c : cases) {
        SubsampleSession s;
        c.set(*s.dialog);
        s.dialog->click(id_run);
        ASSERT_EQ(s.starts.lines.size(), 1u) << c.name;
        EXPECT_EQ(s.last_caption(), c.caption) << c.name;
        auto expected = image(std::string(c.caption).rfind("Astronaut", 0) == 0 ? "lena200" : "camm200");
        subsample_image(expected, 200, 200, s.demo.factor(*s.dialog), s.demo.taps(*s.dialog), s.demo.window());
        EXPECT_EQ(s.last_result(), expected) << c.name;
    }
}

TEST(SubsampleDialog, TheReadOutComparesTheResultWithTheInput) {
    SubsampleSession s;
    s.dialog->click(330);
    s.dialog->click(1);
    const std::string readout = s.dialog->text(quality_readout);
    const auto result = s.last_result();
    char mse[32];
    std::snprintf(mse, sizeof mse, "MSE %.2f ", mean_squared_error(image("camm200"), result));
    EXPECT_EQ(readout.rfind(mse, 0), 0u) << readout;
    EXPECT_NE(readout.find(format_psnr(psnr_db(image("camm200"), result))), std::string::npos) << readout;
    EXPECT_EQ(readout.find("bits/pixel"), std::string::npos) << "no rate for subsampling";
}

TEST(SubsampleDialog, PrefilterAloneLeavesTheImageAsItIs) {
    SubsampleSession s;
    s.dialog->click(102);
    s.dialog->click(310);
    s.dialog->click(322);
    s.dialog->click(id_run);
    EXPECT_EQ(s.last_result(), image("lena200"));
}

}  // namespace
