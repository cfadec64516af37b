// The DPCM dialog driven headless through the layer, on the real test images.
#include "dpcm_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dpcm_fit.h"
#include "gui_support.h"
#include "image_metrics.h"
#include "memory_seam.h"
#include "test_support.h"
#include "tov_file.h"

namespace {

using namespace dpcm_ids;

struct DpcmSession {
    TempDir temp;
    DirConfig config{"/opt/demo/", std::string(DATA_DIR) + "/", temp.path() + "/", "", ""};
    DpcmDialog demo{config};
    std::unique_ptr<Dialog> dialog = open_dialog(demo.layout(), demo.procedure());
    StartRecorder starts;
};

TEST(DpcmDialog, StartsAsItsTableSays) {
    DpcmSession s;
    EXPECT_TRUE(s.dialog->enabled(label_of(camman_button)));
    EXPECT_TRUE(s.dialog->checked(model_button(3)));
    EXPECT_EQ(s.dialog->text(bit_rate_text), "2");
    EXPECT_EQ(s.dialog->text(fewer_levels), "3");
    EXPECT_EQ(s.dialog->text(full_levels), "4");
    EXPECT_TRUE(s.dialog->checked(full_levels));
    EXPECT_FALSE(s.dialog->checked(errors_box));
    EXPECT_FALSE(s.dialog->enabled(error_bar));
    EXPECT_FALSE(s.dialog->enabled(error_text));
    EXPECT_EQ(s.dialog->text(error_text), "0.1%");
    EXPECT_EQ(s.dialog->scroll_range(bit_rate_bar), std::make_pair(0, 5));
    const DpcmParameters p = s.demo.parameters(*s.dialog);
    EXPECT_EQ(p.bits, 2);
    EXPECT_EQ(p.fewer_levels, 0);
    EXPECT_EQ(p.model, 3);
    EXPECT_EQ(p.error_probability, 0.0);
}

TEST(DpcmDialog, LevelRadiosFollowTheBitRate) {
    DpcmSession s;
    s.dialog->send_scroll(bit_rate_bar, ScrollCode::top);
    EXPECT_EQ(s.dialog->text(bit_rate_text), "1");
    EXPECT_EQ(s.dialog->text(fewer_levels), "1");
    EXPECT_FALSE(s.dialog->enabled(fewer_levels));
    EXPECT_EQ(s.dialog->text(full_levels), "2");
    EXPECT_TRUE(s.dialog->checked(full_levels));
    s.dialog->send_scroll(bit_rate_bar, ScrollCode::line_right);
    EXPECT_TRUE(s.dialog->enabled(fewer_levels));
    EXPECT_TRUE(s.dialog->checked(full_levels)) << "2^b levels stay selected until the user picks 2^b - 1";

    s.dialog->send_scroll(bit_rate_bar, ScrollCode::thumb_track, 2);
    s.dialog->click(fewer_levels);
    s.dialog->send_scroll(bit_rate_bar, ScrollCode::bottom);  // 3 to 6 bits keep 2^b - 1 levels
    EXPECT_TRUE(s.dialog->checked(fewer_levels));
    EXPECT_EQ(s.dialog->text(fewer_levels), "63");
    const DpcmParameters p = s.demo.parameters(*s.dialog);
    EXPECT_EQ((1 << p.bits) - p.fewer_levels, 63);

    s.dialog->send_scroll(bit_rate_bar, ScrollCode::top);  // one bit forces 2^b levels
    EXPECT_TRUE(s.dialog->checked(full_levels));
    EXPECT_EQ(s.demo.parameters(*s.dialog).fewer_levels, 0);
}

TEST(DpcmDialog, ModelsComeFromTheRadiosNotThePictures) {
    DpcmSession s;
    s.dialog->send_command(model_picture_id);  // a picture: nothing
    EXPECT_EQ(s.demo.parameters(*s.dialog).model, 3);
    s.dialog->click(model_button(0));
    EXPECT_EQ(s.demo.parameters(*s.dialog).model, 0);
    EXPECT_FALSE(s.dialog->checked(model_button(3)));
}

TEST(DpcmDialog, TheRunGetsTheTablesRowAndTheCaptionsSayIt) {
    DpcmSession s;
    s.dialog->click(astronaut_button);
    s.dialog->click(model_button(2));
    s.dialog->send_scroll(bit_rate_bar, ScrollCode::line_right);  // 3 bits
    s.dialog->click(fewer_levels);                                // 7 levels
    s.dialog->send_scroll(error_bar, ScrollCode::line_right);     // 0.05 %, chosen while the box is clear
    s.dialog->click(errors_box);
    const DpcmParameters p = s.demo.parameters(*s.dialog);
    EXPECT_EQ(p.bits, 3);
    EXPECT_EQ(p.fewer_levels, 1);
    EXPECT_EQ(p.model, 2);
    EXPECT_EQ(p.coefficients.left, 0.512);
    EXPECT_EQ(p.coefficients.up, 0.792);
    EXPECT_EQ(p.coefficients.up_left, -0.332);
    EXPECT_EQ(p.coefficients.up_right, 0.0);
    EXPECT_EQ(p.variance, 185.882568);
    EXPECT_EQ(p.error_probability, 0.0005);
    s.dialog->press_enter();
    ASSERT_EQ(s.starts.lines.size(), 2u);
    EXPECT_EQ(viewer_caption_of(s.starts.lines[0]), "Astronaut;~~7~lev.;~~Pred:~2;~~Err:~0.05%");
    EXPECT_EQ(viewer_caption_of(s.starts.lines[1]), "Astronaut;~Difference~[*5]");
}

TEST(DpcmDialog, TwoRunsUseTheUpperThenTheLowerPair) {
    DpcmSession s;
    s.dialog->click(id_run);
    s.dialog->click(id_run);
    ASSERT_EQ(s.starts.lines.size(), 4u);
    const std::string temp = s.temp.path() + "/";
    EXPECT_EQ(s.starts.lines[0], "/opt/demo/Tov_View -caption Camman;~~4~lev.;~~Pred:~3 -xy 380 10 " + temp + "Pavex_AA.AAA");
    EXPECT_EQ(s.starts.lines[1], "/opt/demo/Tov_View -caption Camman;~Difference~[*5] -xy 590 10 " + temp + "Pavex_AA.AAB");
    EXPECT_NE(s.starts.lines[2].find(" -xy 380 240 "), std::string::npos);
    EXPECT_NE(s.starts.lines[3].find(" -xy 590 240 "), std::string::npos);
}

TEST(DpcmDialog, ResultsAreTheCodersOutputWithTheInputsHeader) {
    DpcmSession s;
    s.dialog->click(id_run);
    auto input = load_tov_image(std::string(DATA_DIR) + "/camm200.TOV");
    auto decoded = load_tov_image(viewer_file_of(s.starts.lines[0]));
    auto difference = load_tov_image(viewer_file_of(s.starts.lines[1]));
    ASSERT_TRUE(input && decoded && difference);
    EXPECT_EQ(decoded->header, input->header);
    EXPECT_EQ(difference->header, input->header);
    RandomSource fresh;
    auto expected = dpcm_code(input->view(), s.demo.parameters(*s.dialog), fresh);
    ASSERT_TRUE(expected);
    EXPECT_EQ(decoded->pixels, expected->decoded);
    EXPECT_EQ(difference->pixels, expected->difference);

    // The read-out: the decoded image against the input, and the entropy of
    // the indices the encoder sent.
    RandomSource fresh_again;
    auto again =
        dpcm_code(input->view(), s.demo.parameters(*s.dialog), fresh_again, calendar_seed, DpcmIndices::wanted);
    ASSERT_TRUE(again);
    const std::vector<std::uint8_t>& indices = again->indices;
    char bits[64];
    std::snprintf(bits, sizeof bits, "%.2f bits/pixel, entropy: about ", entropy_bits(indices));
    const std::string readout = plain_text(s.dialog->text(quality_readout));
    EXPECT_NE(readout.find(format_psnr(psnr_db(input->pixels, expected->decoded))), std::string::npos) << readout;
    EXPECT_NE(readout.find(bits), std::string::npos) << readout;
}

TEST(DpcmDialog, FitPredictorToImageCodesWithTheImagesOwnRow) {
    DpcmSession s;
    EXPECT_FALSE(s.dialog->checked(fit_box)) << "the table's row until the box is checked";
    EXPECT_TRUE(s.dialog->enabled(fit_box));
    EXPECT_FALSE(s.demo.fits_predictor(*s.dialog));
    s.dialog->click(coffee_button);
    s.dialog->click(model_button(1));
    s.dialog->send_scroll(bit_rate_bar, ScrollCode::line_right);  // 3 bits
    s.dialog->click(fit_box);
    EXPECT_TRUE(s.demo.fits_predictor(*s.dialog));
    s.dialog->click(id_run);
    ASSERT_EQ(s.starts.lines.size(), 2u);
    EXPECT_EQ(viewer_caption_of(s.starts.lines[0]).substr(viewer_caption_of(s.starts.lines[0]).find(';')),
              ";~~8~lev.;~~Pred:~1~fitted");
    auto input = load_tov_image(std::string(DATA_DIR) + "/clown200.TOV");
    auto decoded = load_tov_image(viewer_file_of(s.starts.lines[0]));
    ASSERT_TRUE(input && decoded);
    const auto row = dpcm_fit_row({input->pixels, 200, 200}, 1);
    ASSERT_TRUE(row);
    DpcmParameters fitted = s.demo.parameters(*s.dialog);
    EXPECT_NE(fitted.variance, row->variance) << "the dialog's parameters keep the table's row";
    fitted.coefficients = row->coefficients;
    fitted.variance = row->variance;
    RandomSource fresh;
    auto expected = dpcm_code(input->view(), fitted, fresh);
    ASSERT_TRUE(expected);
    EXPECT_EQ(decoded->pixels, expected->decoded);

    s.dialog->click(fit_box);  // cleared: the table again, and the caption says nothing of a fit
    s.dialog->click(id_run);
    ASSERT_EQ(s.starts.lines.size(), 4u);
    EXPECT_EQ(viewer_caption_of(s.starts.lines[2]).find("fitted"), std::string::npos);
}

TEST(DpcmDialog, APictureWithoutATableRowIsAlwaysFitted) {
    DpcmSession s;
    s.demo.set_always_fit(*s.dialog, true);
    EXPECT_TRUE(s.dialog->checked(fit_box));
    EXPECT_FALSE(s.dialog->enabled(fit_box)) << "the user cannot choose the table for it";
    s.dialog->click(id_run);
    ASSERT_EQ(s.starts.lines.size(), 2u);
    EXPECT_NE(viewer_caption_of(s.starts.lines[0]).find("Pred:~3~fitted"), std::string::npos);
    s.demo.set_always_fit(*s.dialog, false);
    EXPECT_FALSE(s.dialog->checked(fit_box)) << "the user's own choice comes back";
    EXPECT_TRUE(s.dialog->enabled(fit_box));
    EXPECT_FALSE(s.demo.fits_predictor(*s.dialog));

    s.dialog->click(fit_box);
    s.demo.set_always_fit(*s.dialog, true);
    s.demo.set_always_fit(*s.dialog, false);
    EXPECT_TRUE(s.dialog->checked(fit_box));
}

TEST(DpcmDialog, AMissingImageStartsNoViewer) {
    TempDir empty, temp;
    StartRecorder starts;
    ModalRecorder modals;
    DpcmDialog demo(DirConfig{"/opt/demo/", empty.path() + "/", temp.path() + "/", "", ""});
    auto dialog = open_dialog(demo.layout(), demo.procedure());
    dialog->click(cat_button);
    dialog->click(id_run);
    ASSERT_EQ(modals.shown.size(), 1u);
    EXPECT_EQ(modals.shown[0].title, empty.path() + "/baboon.TOV");
    EXPECT_EQ(modals.shown[0].message, "Can't open input file.");
    EXPECT_TRUE(starts.lines.empty());
}

// The coder's own working rows (80 bytes a column) cannot be had although the
// picture and its difference can: both boxes in order, no viewer, no result.
TEST(DpcmDialog, ACoderWithoutWorkingMemoryShowsBothBoxesAndLeavesNoResult) {
    TempDir data, temp;
    write_bytes(data.file("camm200.TOV"), tov_bytes(2000, 2, std::vector<std::uint8_t>(4000, 100)));
    StartRecorder starts;
    ModalRecorder modals;
    DpcmDialog demo(DirConfig{"/opt/demo/", data.path() + "/", temp.path() + "/", "", ""});
    auto dialog = open_dialog(demo.layout(), demo.procedure());
    set_memory_limit(10000);
    dialog->click(id_run);
    set_memory_limit(std::nullopt);
    ASSERT_EQ(modals.shown.size(), 2u);
    EXPECT_EQ(modals.shown[0].message, "GlobalAllocPtr failed.");
    EXPECT_EQ(modals.shown[1].message, "Could not do the processing!");
    EXPECT_TRUE(starts.lines.empty());
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

}  // namespace
