// The PCM dialog driven headless through the layer, on the real test images.
#include "pcm_dialog.h"

#include <gtest/gtest.h>

#include "gui_support.h"
#include "pcm_code.h"
#include "test_support.h"
#include "tov_file.h"

namespace {

using namespace pcm_ids;

struct PcmSession {
    TempDir temp;
    DirConfig config{"/opt/demo/", std::string(DATA_DIR) + "/", temp.path() + "/", "", ""};
    PcmDialog demo{config};
    std::unique_ptr<Dialog> dialog = open_dialog(demo.layout(), demo.procedure());
    StartRecorder starts;

    // The result file named by the last viewer command line.
    std::vector<std::uint8_t> last_result() const {
        auto image = load_tov_image(viewer_file_of(starts.lines.back()));
        return image ? image->pixels : std::vector<std::uint8_t>{};
    }
    std::string last_caption() const { return viewer_caption_of(starts.lines.back()); }
};

std::vector<std::uint8_t> camman() { return load_tov_image(std::string(DATA_DIR) + "/camm200.TOV")->pixels; }

TEST(PcmDialog, StartsWithItsGroupsDisabled) {
    PcmSession s;
    for (int id : {bit_rate_bar, bit_rate_text, dither_bar, dither_text, probability_bar, probability_text})
        EXPECT_FALSE(s.dialog->enabled(id)) << id;
    EXPECT_EQ(s.dialog->text(bit_rate_text), "3");
    EXPECT_EQ(s.dialog->text(dither_text), "1.0");
    EXPECT_EQ(s.dialog->text(probability_text), "0.1%");
    EXPECT_EQ(s.dialog->scroll_range(bit_rate_bar), std::make_pair(0, 6));
    EXPECT_EQ(s.dialog->scroll_range(dither_bar), std::make_pair(0, 3));
    EXPECT_EQ(s.dialog->scroll_position(bit_rate_bar), 2);
    EXPECT_EQ(s.dialog->scroll_position(probability_bar), 1);
}

TEST(PcmDialog, UncheckingKeepsThePosition) {
    PcmSession s;
    s.dialog->click(quantisation_box);
    EXPECT_TRUE(s.dialog->enabled(bit_rate_bar));
    EXPECT_TRUE(s.dialog->enabled(bit_rate_text));
    s.dialog->send_scroll(bit_rate_bar, ScrollCode::line_right);
    EXPECT_EQ(s.dialog->text(bit_rate_text), "4");
    s.dialog->click(quantisation_box);
    EXPECT_FALSE(s.dialog->enabled(bit_rate_bar));
    s.dialog->click(quantisation_box);
    EXPECT_EQ(s.dialog->text(bit_rate_text), "4");
    EXPECT_EQ(s.dialog->scroll_position(bit_rate_bar), 3);
}

TEST(PcmDialog, CaptionsFollowTheCheckBoxes) {
    struct Case {
        bool quantise, dither, errors;
        const char* caption;
    };
    const Case cases[] = {
        {false, false, false, "Camman"},
        {true, false, false, "Camman;~~QUANT:~[3]"},
        {false, true, false, "Camman;~~DITH:~[1.0]"},
        {false, false, true, "Camman;~~ERR:~[0.1%]"},
        {true, true, false, "Camman;~~QUANT:~[3];~~DITH:~[1.0]"},
        {true, false, true, "Camman;~~QUANT:~[3];~~ERR:~[0.1%]"},
        {false, true, true, "Camman;~~DITH:~[1.0];~~ERR:~[0.1%]"},
        {true, true, true, "Camman;~~QUANT:~[3];~~DITH:~[1.0];~~ERR:~[0.1%]"},
    };
    for (const Case& c : cases) {
        PcmSession s;
        if (c.quantise) s.dialog->click(quantisation_box);
        if (c.dither) s.dialog->click(dithering_box);
        if (c.errors) s.dialog->click(errors_box);
        s.dialog->click(id_run);
        ASSERT_EQ(s.starts.lines.size(), 1u);
        EXPECT_EQ(s.last_caption(), c.caption);
    }
}

TEST(PcmDialog, ResultsAreTheCodedImage) {
    PcmSession s;
    s.dialog->press_enter();  // all boxes clear: the image itself
    EXPECT_EQ(s.last_result(), camman());

    s.dialog->click(quantisation_box);
    s.dialog->click(id_run);  // b = 3
    auto expected = camman();
    for (auto& x : expected) x = std::uint8_t((x & 0xE0) | 16);
    EXPECT_EQ(s.last_result(), expected);
}

TEST(PcmDialog, DraggingTheDitherBarToItsEndUsesTwoSteps) {
    PcmSession s;
    s.dialog->click(quantisation_box);
    s.dialog->click(dithering_box);
    s.dialog->send_scroll(dither_bar, ScrollCode::thumb_track, 3);
    EXPECT_EQ(s.dialog->text(dither_text), "2.0");
    s.dialog->click(id_run);
    auto expected = camman();
    RandomSource fresh;
    expected = *pcm_code({expected, 200, 200}, {3, 2.0, 0.0}, fresh);
    EXPECT_EQ(s.last_result(), expected);
    EXPECT_EQ(s.last_caption(), "Camman;~~QUANT:~[3];~~DITH:~[2.0]");
}

TEST(PcmDialog, ViewerCommandLinesOfTheFirstAndFifthRun) {
    PcmSession s;
    s.dialog->click(astronaut_button);
    for (int run = 0; run < 5; ++run) s.dialog->click(id_run);
    ASSERT_EQ(s.starts.lines.size(), 5u);
    const std::string temp = s.temp.path() + "/";
    EXPECT_EQ(s.starts.lines[0], "/opt/demo/Tov_View -caption Astronaut -xy 380 10 " + temp + "Pavex_AA.AAA");
    EXPECT_EQ(s.starts.lines[4], "/opt/demo/Tov_View -caption Astronaut -xy 380 10 " + temp + "Pavex_AA.AAE");
}

TEST(PcmDialog, AMissingImageStartsNoViewer) {
    PcmSession s;
    TempDir empty;
    PcmDialog demo(DirConfig{"/opt/demo/", empty.path() + "/", s.temp.path() + "/", "", ""});
    auto dialog = open_dialog(demo.layout(), demo.procedure());
    ModalRecorder modals;
    dialog->click(id_run);
    ASSERT_EQ(modals.shown.size(), 1u);
    EXPECT_EQ(modals.shown[0].title, empty.path() + "/camm200.TOV");
    EXPECT_EQ(modals.shown[0].message, "Can't open input file.");
    EXPECT_TRUE(s.starts.lines.empty());
}

TEST(PcmDialog, AnUnwritableTemporaryDirectoryStartsNoViewer) {
    PcmSession s;
    PcmDialog demo(DirConfig{"/opt/demo/", std::string(DATA_DIR) + "/", s.temp.path() + "/missing/", "", ""});
    auto dialog = open_dialog(demo.layout(), demo.procedure());
    ModalRecorder modals;
    dialog->click(id_run);
    ASSERT_EQ(modals.shown.size(), 1u);
    EXPECT_EQ(modals.shown[0].title, s.temp.path() + "/missing/Pavex_AA.AAA");
    EXPECT_EQ(modals.shown[0].message, "Can't open output file.");
    EXPECT_TRUE(s.starts.lines.empty());
}

}  // namespace

namespace {

// The read-out under the groups agrees with tovtool compare on the same two
// files, and is empty until the first run.
TEST(PcmDialog, TheQualityReadOutAgreesWithTovtoolCompare) {
    PcmSession s;
    EXPECT_EQ(s.dialog->text(quality_readout), "");
    s.dialog->click(quantisation_box);  // quantisation at its default 3 bits
    s.dialog->click(id_run);
    ASSERT_EQ(s.starts.lines.size(), 1u);
    const std::string readout = plain_text(s.dialog->text(quality_readout));
    const std::string& line = s.starts.lines.back();
    auto compared = run_process({std::string(BIN_DIR) + "/tovtool", "compare", std::string(DATA_DIR) + "/camm200.TOV",
                                 line.substr(line.rfind(' ') + 1)});
    ASSERT_EQ(compared.status, 0) << compared.err;
    const auto psnr_at = compared.out.find("PSNR");
    ASSERT_NE(psnr_at, std::string::npos) << compared.out;
    const std::string psnr = compared.out.substr(psnr_at, compared.out.find(" dB", psnr_at) + 3 - psnr_at);
    EXPECT_NE(readout.find(psnr), std::string::npos) << readout << " | " << compared.out;
    const auto ssim_at = compared.out.find("SSIM ");
    ASSERT_NE(ssim_at, std::string::npos) << compared.out;
    EXPECT_NE(readout.find(compared.out.substr(ssim_at, 11)), std::string::npos) << readout << " | " << compared.out;
    EXPECT_NE(readout.find("3.00 bits/pixel, fixed code"), std::string::npos) << readout;
    EXPECT_EQ(readout.rfind("MSE ", 0), 0u) << readout;
}

}  // namespace
