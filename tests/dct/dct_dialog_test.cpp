// The DCT dialog driven headless through the layer.
#include "dct_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "block_dct.h"
#include "coded_figures.h"
#include "gui_support.h"
#include "image_metrics.h"
#include "memory_seam.h"
#include "test_support.h"
#include "tov_file.h"

namespace {

using namespace dct_ids;

struct DctSession {
    TempDir temp;
    DirConfig config{"/opt/demo/", std::string(DATA_DIR) + "/", temp.path() + "/", "", ""};
    DctDialog demo{config};
    std::unique_ptr<Dialog> dialog = open_dialog(demo.layout(), demo.procedure());
    StartRecorder starts;

    std::vector<std::uint8_t> result(std::size_t k) const {
        return load_tov_image(viewer_file_of(starts.lines.at(k)))->pixels;
    }
};

std::vector<std::uint8_t> image(const char* name) {
    return load_tov_image(std::string(DATA_DIR) + "/" + name + ".TOV")->pixels;
}

TEST(DctDialog, StartsAtEightByEightAllKeptStepSixteen) {
    DctSession s;
    EXPECT_EQ(s.dialog->layout().caption, "DCT Coding - Demo");
    EXPECT_TRUE(s.dialog->checked(block_8));
    EXPECT_FALSE(s.dialog->checked(block_4) || s.dialog->checked(block_16));
    EXPECT_EQ(s.dialog->text(keep_text), "64 of 64");
    EXPECT_EQ(s.dialog->scroll_range(keep_bar), std::make_pair(0, 63));
    EXPECT_EQ(s.dialog->text(step_text), "16");
    EXPECT_EQ(s.dialog->scroll_range(step_bar), std::make_pair(0, 7));
    const DctParameters p = s.demo.parameters();
    EXPECT_EQ(std::make_tuple(p.block, p.keep, p.step), std::make_tuple(8, 64, 16));
}

// Each step's label and parameters, in the order the user makes them.
TEST(DctDialog, TheKeptLabelFollowsTheBlockSizeAndTheBar) {
    struct Step {
        const char* what;
        std::function<void(Dialog&)> act;
        const char* keep_label;
        const char* step_label;
        int block, keep, step;
    };
    const Step steps[] = {
        {"grow to 16 x 16: K stays", [](Dialog& d) { d.click(block_16); }, "64 of 256", "16", 16, 64, 16},
        {"bar to the end", [](Dialog& d) { d.send_scroll(keep_bar, ScrollCode::bottom); }, "256 of 256", "16", 16, 256, 16},
        {"shrink to 4 x 4: K limited", [](Dialog& d) { d.click(block_4); }, "16 of 16", "16", 4, 16, 16},
        {"bar to the start", [](Dialog& d) { d.send_scroll(keep_bar, ScrollCode::top); }, "1 of 16", "16", 4, 1, 16},
        {"one step right", [](Dialog& d) { d.send_scroll(keep_bar, ScrollCode::line_right); }, "2 of 16", "16", 4, 2, 16},
        {"back to 8 x 8: K kept", [](Dialog& d) { d.click(block_8); }, "2 of 64", "16", 8, 2, 16},
        {"thumb at 10", [](Dialog& d) { d.send_scroll(keep_bar, ScrollCode::thumb_track, 10); }, "11 of 64", "16", 8, 11, 16},
        {"step to the end", [](Dialog& d) { d.send_scroll(step_bar, ScrollCode::bottom); }, "11 of 64", "128", 8, 11, 128},
        {"step to the start", [](Dialog& d) { d.send_scroll(step_bar, ScrollCode::top); }, "11 of 64", "1", 8, 11, 1},
    };
    DctSession s;
    for (const Step& step : steps) {
        step.act(*s.dialog);
        EXPECT_EQ(s.dialog->text(keep_text), step.keep_label) << step.what;
        EXPECT_EQ(s.dialog->text(step_text), step.step_label) << step.what;
        const int n = step.block;
        EXPECT_EQ(s.dialog->scroll_range(keep_bar), std::make_pair(0, n * n - 1)) << step.what;
        EXPECT_EQ(s.dialog->scroll_position(keep_bar), step.keep - 1) << step.what;
        const DctParameters p = s.demo.parameters();
        EXPECT_EQ(std::make_tuple(p.block, p.keep, p.step), std::make_tuple(step.block, step.keep, step.step))
            << step.what;
    }
}

TEST(DctDialog, OneRunOpensItsThreeViewersWithTheCodersPictures) {
    struct Case {
        const char* name;
        std::function<void(Dialog&)> set;
        const char* base_name;
        const char* caption;
        DctParameters parameters;
    };
    const Case cases[] = {
        {"at start", [](Dialog&) {}, "camm200", "Camman;~~DCT:~[8x8];~~KEEP:~[64];~~STEP:~[16]", {8, 64, 16}},
        {"Astronaut 4 x 4, 3 kept, step 128",
         [](Dialog& d) {
             d.click(astronaut_button);
             d.click(block_4);
             d.send_scroll(keep_bar, ScrollCode::thumb_track, 2);
             d.send_scroll(step_bar, ScrollCode::bottom);
         },
         "lena200", "Astronaut;~~DCT:~[4x4];~~KEEP:~[3];~~STEP:~[128]", {4, 3, 128}},
        {"Zone 16 x 16, step 1",
         [](Dialog& d) {
             d.click(zone_button);
             d.click(block_16);
             d.send_scroll(step_bar, ScrollCode::top);
         },
         "zone200", "Zone;~~DCT:~[16x16];~~KEEP:~[64];~~STEP:~[1]", {16, 64, 1}},
    };
    for (const Case& c : cases) {
        DctSession s;
        c.set(*s.dialog);
        s.dialog->click(id_run);
        ASSERT_EQ(s.starts.lines.size(), 3u) << c.name;
        const std::string temp = s.temp.path() + "/";
        const std::string base = c.caption;
        EXPECT_EQ(s.starts.lines[0], "/opt/demo/Tov_View -caption " + base + " -xy 380 10 " + temp + "Pavex_AA.AAA");
        EXPECT_EQ(s.starts.lines[1],
                  "/opt/demo/Tov_View -caption " + base + ";~~COEFFS -xy 590 10 " + temp + "Pavex_AA.AAB");
        EXPECT_EQ(s.starts.lines[2],
                  "/opt/demo/Tov_View -caption " + base + ";~~ERROR -xy 380 240 " + temp + "Pavex_AA.AAC");
        const auto input = image(c.base_name);
        const auto coded = dct_code({input, 200, 200}, c.parameters);
        ASSERT_TRUE(coded) << c.name;
        EXPECT_EQ(s.result(0), coded->decoded) << c.name;
        EXPECT_EQ(s.result(1), coded->coefficients) << c.name;
        EXPECT_EQ(s.result(2), coded->error) << c.name;
        const std::string readout = s.dialog->text(quality_readout);
        const auto quality = measure_quality({input, 200, 200}, coded->decoded);
        ASSERT_TRUE(quality);
        EXPECT_EQ(readout, readout_text(*quality, rate_figures(coded->bits_per_pixel, RdRateCounts::entropy, 40000)))
            << c.name;
        EXPECT_NE(plain_text(readout).find(" bits/pixel, entropy: about "), std::string::npos) << readout;
        EXPECT_TRUE(label_shows_whole(*s.dialog, readout)) << readout;
    }
}

TEST(DctDialog, AMissingImageStartsNoViewerAndLeavesNoFigures) {
    DctSession s;
    TempDir empty;
    DctDialog demo(DirConfig{"/opt/demo/", empty.path() + "/", s.temp.path() + "/", "", ""});
    auto dialog = open_dialog(demo.layout(), demo.procedure());
    ModalRecorder modals;
    dialog->click(id_run);
    ASSERT_EQ(modals.shown.size(), 1u);
    EXPECT_EQ(modals.shown[0].title, empty.path() + "/camm200.TOV");
    EXPECT_EQ(modals.shown[0].message, "Can't open input file.");
    EXPECT_TRUE(s.starts.lines.empty());
    EXPECT_TRUE(dialog->text(quality_readout).empty());
}

// Room for the input but not for the coder's three pictures: the memory box,
// no viewer, no result left, and the next run with room succeeds.
TEST(DctDialog, NoRoomForTheCoderShowsTheMemoryBoxAndRunsAgainLater) {
    DctSession s;
    ModalRecorder modals;
    set_memory_limit(100000);  // the 200 x 200 input fits, three times it does not
    s.dialog->click(id_run);
    set_memory_limit(std::nullopt);
    ASSERT_EQ(modals.shown.size(), 1u);
    EXPECT_EQ(modals.shown[0].message, "GlobalAllocPtr failed.");
    EXPECT_TRUE(s.starts.lines.empty());
    EXPECT_TRUE(std::filesystem::is_empty(s.temp.path())) << "no result left behind";
    s.dialog->click(id_run);
    EXPECT_EQ(s.starts.lines.size(), 3u);
}

}  // namespace
