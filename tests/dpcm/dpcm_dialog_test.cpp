// DPCM's own cases of its dialog (what every still demo does is tried in
// tests/still_demo): the level counts that follow the bits, the models'
// buttons and pictures, the table's predictor row or one fitted to the
// picture, and the coder's own working memory.
#include <gtest/gtest.h>

#include <filesystem>

#include "dpcm_tables.h"
#include "memory_seam.h"
#include "still_demo_cases.h"

namespace {

using namespace dpcm_ids;

std::string caption_of(const DemoSession& s, std::size_t k) { return viewer_caption_of(s.starts.lines.at(k)); }

TEST(DpcmDialog, LevelRadiosFollowTheBitRate) {
    DemoSession s(Demo::dpcm);
    expect_shown(s, {{{fewer_levels, "3"}, {full_levels, "4"}}, {}, {{full_levels, true}}, {{"odd", 0}}});
    s.dialog->send_scroll(bit_rate_bar, ScrollCode::top);
    expect_shown(s, {{{bit_rate_text, "1"}, {fewer_levels, "1"}, {full_levels, "2"}}, {}, {{full_levels, true}}});
    EXPECT_FALSE(s.dialog->enabled(fewer_levels));
    s.dialog->send_scroll(bit_rate_bar, ScrollCode::line_right);
    EXPECT_TRUE(s.dialog->enabled(fewer_levels));
    EXPECT_TRUE(s.dialog->checked(full_levels)) << "2^b levels stay selected until the user picks 2^b - 1";

    s.dialog->send_scroll(bit_rate_bar, ScrollCode::thumb_track, 2);
    s.dialog->click(fewer_levels);
    s.dialog->send_scroll(bit_rate_bar, ScrollCode::bottom);  // 3 to 6 bits keep 2^b - 1 levels
    expect_shown(s, {{{fewer_levels, "63"}}, {}, {{fewer_levels, true}}, {{"bits", 6}, {"odd", 1}}});

    s.dialog->send_scroll(bit_rate_bar, ScrollCode::top);  // one bit forces 2^b levels
    expect_shown(s, {{}, {}, {{full_levels, true}, {fewer_levels, false}}, {{"bits", 1}, {"odd", 0}}});
}

TEST(DpcmDialog, ModelsComeFromTheRadiosNotThePictures) {
    DemoSession s(Demo::dpcm);
    s.dialog->send_command(model_picture_id);  // a picture: nothing
    EXPECT_EQ(s.demo->value("model"), 3);
    s.dialog->click(model_button(0));
    EXPECT_EQ(s.demo->value("model"), 0);
    EXPECT_FALSE(s.dialog->checked(model_button(3)));
}

// The row the run of Astronaut with model 2 codes with (its pixels are held
// against the coder's with this row in tests/still_demo).
TEST(DpcmDialog, AstronautsRowForModelTwo) {
    const DpcmCoefficients& row = dpcm_coefficients(2, 2);
    EXPECT_EQ(dpcm_image_names[2], "lena200");
    EXPECT_EQ(row.left, 0.512);
    EXPECT_EQ(row.up, 0.792);
    EXPECT_EQ(row.up_left, -0.332);
    EXPECT_EQ(row.up_right, 0.0);
    EXPECT_EQ(dpcm_error_variance(2, 2), 185.882568);
}

TEST(DpcmDialog, FitPredictorToImageIsTheUsersChoiceForATestImage) {
    DemoSession s(Demo::dpcm);
    EXPECT_FALSE(s.dialog->checked(fit_box)) << "the table's row until the box is checked";
    EXPECT_TRUE(s.dialog->enabled(fit_box));
    s.dialog->click(coffee_button);
    s.dialog->click(fit_box);
    EXPECT_EQ(s.demo->value("fit"), 1);
    s.dialog->click(id_run);
    ASSERT_EQ(s.starts.lines.size(), 2u);
    EXPECT_NE(caption_of(s, 0).find("~fitted"), std::string::npos) << caption_of(s, 0);

    s.dialog->click(fit_box);  // cleared: the table again, and the caption says nothing of a fit
    EXPECT_EQ(s.demo->value("fit"), 0);
    s.dialog->click(id_run);
    ASSERT_EQ(s.starts.lines.size(), 4u);
    EXPECT_EQ(caption_of(s, 2).find("fitted"), std::string::npos) << caption_of(s, 2);
}

TEST(DpcmDialog, APictureWithoutATableRowIsAlwaysFitted) {
    DemoSession s(Demo::dpcm);
    auto& demo = dynamic_cast<DpcmDialog&>(*s.demo);
    demo.set_always_fit(*s.dialog, true);
    EXPECT_TRUE(s.dialog->checked(fit_box));
    EXPECT_FALSE(s.dialog->enabled(fit_box)) << "the user cannot choose the table for it";
    s.dialog->click(id_run);
    ASSERT_EQ(s.starts.lines.size(), 2u);
    EXPECT_NE(caption_of(s, 0).find("Pred:~3~fitted"), std::string::npos);
    demo.set_always_fit(*s.dialog, false);
    EXPECT_FALSE(s.dialog->checked(fit_box)) << "the user's own choice comes back";
    EXPECT_TRUE(s.dialog->enabled(fit_box));
    EXPECT_EQ(s.demo->value("fit"), 0);

    s.dialog->click(fit_box);
    demo.set_always_fit(*s.dialog, true);
    demo.set_always_fit(*s.dialog, false);
    EXPECT_TRUE(s.dialog->checked(fit_box));
}

// The coder's own working rows (80 bytes a column) cannot be had although the
// picture and its difference can: both boxes in order, no viewer, no result.
TEST(DpcmDialog, ACoderWithoutWorkingMemoryShowsBothBoxesAndLeavesNoResult) {
    TempDir data;
    write_bytes(data.file("camm200.TOV"), tov_bytes(2000, 2, std::vector<std::uint8_t>(4000, 100)));
    DemoSession s(Demo::dpcm, data.path() + "/");
    ModalRecorder modals;
    set_memory_limit(10000);
    s.dialog->click(id_run);
    set_memory_limit(std::nullopt);
    ASSERT_EQ(modals.shown.size(), 2u);
    EXPECT_EQ(modals.shown[0].message, "GlobalAllocPtr failed.");
    EXPECT_EQ(modals.shown[1].message, "Could not do the processing!");
    EXPECT_TRUE(s.starts.lines.empty());
    EXPECT_TRUE(std::filesystem::is_empty(s.temp.path()));
}

}  // namespace
