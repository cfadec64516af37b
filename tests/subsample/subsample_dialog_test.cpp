// The subsampling dialog driven headless through the layer.
#include "subsample_dialog.h"

#include <gtest/gtest.h>

#include "gui_support.h"
#include "image_metrics.h"
#include "subsample.h"
#include "test_support.h"
#include "tov_file.h"

namespace {

using namespace subsample_ids;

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
    EXPECT_TRUE(s.dialog->checked(rectangular));
    for (int id : {taps_bar, taps_text, rectangular, triangular, hamming, factor_bar, factor_text})
        EXPECT_FALSE(s.dialog->enabled(id)) << id;
    EXPECT_EQ(s.dialog->text(taps_text), "17");
    EXPECT_EQ(s.dialog->text(factor_text), "2");
    EXPECT_EQ(s.dialog->scroll_range(taps_bar), std::make_pair(0, 4));
}

TEST(SubsampleDialog, TheWindowChoiceSurvivesBeingGreyed) {
    SubsampleSession s;
    s.dialog->click(prefilter_box);
    EXPECT_TRUE(s.dialog->enabled(triangular));
    s.dialog->click(hamming);
    s.dialog->click(prefilter_box);
    EXPECT_FALSE(s.dialog->enabled(hamming));
    EXPECT_TRUE(s.dialog->checked(hamming));
    s.dialog->click(prefilter_box);
    EXPECT_TRUE(s.dialog->enabled(hamming));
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
             d.click(astronaut_button);
             d.click(prefilter_box);
             d.click(hamming);
         },
         "Astronaut;~~PF:~[17,Hamm]"},
        {"subsampling at position 2",
         [](Dialog& d) {
             d.click(subsample_box);
             d.send_scroll(factor_bar, ScrollCode::page_right);
         },
         "Camman;~~SS:~[8]"},
        {"both, triangular 5 taps, factor 32",
         [](Dialog& d) {
             d.click(prefilter_box);
             d.click(triangular);
             d.send_scroll(taps_bar, ScrollCode::top);
             d.click(subsample_box);
             d.send_scroll(factor_bar, ScrollCode::bottom);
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
        expected =
            *subsample_image({expected, 200, 200}, s.demo.factor(*s.dialog), s.demo.taps(*s.dialog), s.demo.window());
        EXPECT_EQ(s.last_result(), expected) << c.name;
    }
}

TEST(SubsampleDialog, TheReadOutComparesTheResultWithTheInput) {
    SubsampleSession s;
    s.dialog->click(subsample_box);
    s.dialog->click(id_run);
    const std::string readout = plain_text(s.dialog->text(quality_readout));
    const auto result = s.last_result();
    char mse[32];
    std::snprintf(mse, sizeof mse, "MSE %.2f ", mean_squared_error(image("camm200"), result));
    EXPECT_EQ(readout.rfind(mse, 0), 0u) << readout;
    EXPECT_NE(readout.find(format_psnr(psnr_db(image("camm200"), result))), std::string::npos) << readout;
    // One 8-bit sample of every block, a code of fixed length.
    EXPECT_NE(readout.find(" bits/pixel, fixed code"), std::string::npos) << readout;
}

TEST(SubsampleDialog, PrefilterAloneLeavesTheImageAsItIs) {
    SubsampleSession s;
    s.dialog->click(astronaut_button);
    s.dialog->click(prefilter_box);
    s.dialog->click(hamming);
    s.dialog->click(id_run);
    EXPECT_EQ(s.last_result(), image("lena200"));
}

}  // namespace
