// The subband dialog driven headless through the layer.
#include "subband_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>

#include <filesystem>
#include <functional>
#include <tuple>

#include "coded_figures.h"
#include "gui_support.h"
#include "help.h"
#include "image_metrics.h"
#include "memory_seam.h"
#include "process.h"
#include "test_support.h"
#include "tov_file.h"

namespace {

using namespace subband_ids;

struct SubbandSession {
    TempDir temp;
    DirConfig config{"/opt/demo/", std::string(DATA_DIR) + "/", temp.path() + "/", "", ""};
    SubbandDialog demo{config};
    std::unique_ptr<Dialog> dialog = open_dialog(demo.layout(), demo.procedure());
    StartRecorder starts;

    std::vector<std::uint8_t> result(std::size_t k) const {
        return load_tov_image(viewer_file_of(starts.lines.at(k)))->pixels;
    }
};

std::vector<std::uint8_t> image(const char* name) {
    return load_tov_image(std::string(DATA_DIR) + "/" + name + ".TOV")->pixels;
}

auto as_tuple(const SubbandParameters& p) { return std::make_tuple(p.filter, p.levels, p.step, p.zeroed, p.steps); }

constexpr SubbandFilter f53 = SubbandFilter::integer_53, f97 = SubbandFilter::irreversible_97;
constexpr SubbandSteps uniform = SubbandSteps::uniform;

TEST(SubbandDialog, StartsAtNineSevenThreeLevelsWeightedStepEightNothingZeroed) {
    SubbandSession s;
    EXPECT_EQ(s.dialog->layout().caption, "Subband Coding - Demo");
    EXPECT_TRUE(s.dialog->checked(filter_97));
    EXPECT_FALSE(s.dialog->checked(filter_53));
    EXPECT_EQ(s.dialog->text(levels_text), "3");
    EXPECT_EQ(s.dialog->scroll_range(levels_bar), std::make_pair(0, 4));
    EXPECT_EQ(s.dialog->text(step_text), "8");
    EXPECT_EQ(s.dialog->scroll_range(step_bar), std::make_pair(0, 6));
    EXPECT_FALSE(s.dialog->checked(same_step_box));
    EXPECT_EQ(s.dialog->text(zeroed_text), "0 of 3");
    EXPECT_EQ(s.dialog->scroll_range(zeroed_bar), std::make_pair(0, 3));
    EXPECT_EQ(as_tuple(s.demo.parameters()), as_tuple({f97, 3, 8, 0}));
}

// Each step's labels, the zeroed bar's range and the parameters, in the
// order the user makes them: the zeroed levels follow the level count, and
// the same step in every band comes and goes with its box.
TEST(SubbandDialog, TheZeroedLevelsFollowTheLevelCount) {
    struct Step {
        const char* what;
        std::function<void(Dialog&)> act;
        const char* levels_label;
        const char* zeroed_label;
        SubbandParameters parameters;
    };
    const Step steps[] = {
        {"zeroed to the end", [](Dialog& d) { d.send_scroll(zeroed_bar, ScrollCode::bottom); }, "3", "3 of 3",
         {f97, 3, 8, 3}},
        {"levels to 5: D stays", [](Dialog& d) { d.send_scroll(levels_bar, ScrollCode::bottom); }, "5", "3 of 5",
         {f97, 5, 8, 3}},
        {"zeroed to the end again", [](Dialog& d) { d.send_scroll(zeroed_bar, ScrollCode::bottom); }, "5", "5 of 5",
         {f97, 5, 8, 5}},
        {"levels down to 2: D limited",
         [](Dialog& d) { d.send_scroll(levels_bar, ScrollCode::thumb_track, 1); }, "2", "2 of 2", {f97, 2, 8, 2}},
        {"one level less", [](Dialog& d) { d.send_scroll(levels_bar, ScrollCode::line_left); }, "1", "1 of 1",
         {f97, 1, 8, 1}},
        {"zeroed one step left", [](Dialog& d) { d.send_scroll(zeroed_bar, ScrollCode::line_left); }, "1", "0 of 1",
         {f97, 1, 8, 0}},
        {"zeroed past its end", [](Dialog& d) { d.send_scroll(zeroed_bar, ScrollCode::page_right); }, "1", "1 of 1",
         {f97, 1, 8, 1}},
        {"5/3 and levels 4: D kept", [](Dialog& d) {
             d.click(filter_53);
             d.send_scroll(levels_bar, ScrollCode::thumb_track, 3);
         }, "4", "1 of 4", {f53, 4, 8, 1}},
        {"step to the start", [](Dialog& d) { d.send_scroll(step_bar, ScrollCode::top); }, "4", "1 of 4",
         {f53, 4, 1, 1}},
        {"the same step in every band", [](Dialog& d) { d.click(same_step_box); }, "4", "1 of 4",
         {f53, 4, 1, 1, uniform}},
        {"step to the end, 9/7", [](Dialog& d) {
             d.send_scroll(step_bar, ScrollCode::bottom);
             d.click(filter_97);
         }, "4", "1 of 4", {f97, 4, 64, 1, uniform}},
        {"weighted steps again", [](Dialog& d) { d.click(same_step_box); }, "4", "1 of 4", {f97, 4, 64, 1}},
    };
    SubbandSession s;
    for (const Step& step : steps) {
        step.act(*s.dialog);
        const SubbandParameters p = step.parameters;
        EXPECT_EQ(s.dialog->text(levels_text), step.levels_label) << step.what;
        EXPECT_EQ(s.dialog->text(zeroed_text), step.zeroed_label) << step.what;
        EXPECT_EQ(s.dialog->text(step_text), std::to_string(p.step)) << step.what;
        EXPECT_EQ(s.dialog->scroll_range(zeroed_bar), std::make_pair(0, p.levels)) << step.what;
        EXPECT_EQ(s.dialog->scroll_position(zeroed_bar), p.zeroed) << step.what;
        EXPECT_EQ(s.dialog->checked(filter_53), p.filter == f53) << step.what;
        EXPECT_EQ(s.dialog->checked(same_step_box), p.steps == uniform) << step.what;
        EXPECT_EQ(as_tuple(s.demo.parameters()), as_tuple(p)) << step.what;
    }
}

TEST(SubbandDialog, OneRunOpensItsThreeViewersWithTheCodersPictures) {
    struct Case {
        const char* name;
        std::function<void(Dialog&)> set;
        const char* base_name;
        const char* caption;
        SubbandParameters parameters;
    };
    const Case cases[] = {
        {"at start", [](Dialog&) {}, "camm200", "Camman;~~SB:~[9/7];~~LEV:~[3];~~STEP:~[8]", {f97, 3, 8, 0}},
        {"Astronaut 5/3, five levels, step 1",
         [](Dialog& d) {
             d.click(astronaut_button);
             d.click(filter_53);
             d.send_scroll(levels_bar, ScrollCode::bottom);
             d.send_scroll(step_bar, ScrollCode::top);
         },
         "lena200", "Astronaut;~~SB:~[5/3];~~LEV:~[5];~~STEP:~[1]", {f53, 5, 1, 0}},
        {"Zone 9/7, one level, step 64, its level zeroed",
         [](Dialog& d) {
             d.click(zone_button);
             d.send_scroll(levels_bar, ScrollCode::top);
             d.send_scroll(step_bar, ScrollCode::bottom);
             d.send_scroll(zeroed_bar, ScrollCode::bottom);
         },
         "zone200", "Zone;~~SB:~[9/7];~~LEV:~[1];~~STEP:~[64];~~ZERO:~[1]", {f97, 1, 64, 1}},
        {"Coffee 9/7, the same step in every band, two levels zeroed",
         [](Dialog& d) {
             d.click(coffee_button);
             d.click(same_step_box);
             d.send_scroll(zeroed_bar, ScrollCode::line_right);
             d.send_scroll(zeroed_bar, ScrollCode::line_right);
         },
         "clown200", "Coffee;~~SB:~[9/7];~~LEV:~[3];~~STEP:~[8];~~ZERO:~[2];~~UNIFORM", {f97, 3, 8, 2, uniform}},
        // One step of 1 in every band: the integer bank gives the picture back.
        {"Camman 5/3 at the same step 1 in every band",
         [](Dialog& d) {
             d.click(filter_53);
             d.click(same_step_box);
             d.send_scroll(step_bar, ScrollCode::top);
         },
         "camm200", "Camman;~~SB:~[5/3];~~LEV:~[3];~~STEP:~[1];~~UNIFORM", {f53, 3, 1, 0, uniform}},
    };
    for (const Case& c : cases) {
        SubbandSession s;
        c.set(*s.dialog);
        s.dialog->click(id_run);
        ASSERT_EQ(s.starts.lines.size(), 3u) << c.name;
        const std::string temp = s.temp.path() + "/";
        const std::string base = c.caption;
        EXPECT_EQ(s.starts.lines[0], "/opt/demo/Tov_View -caption " + base + " -xy 380 10 " + temp + "Pavex_AA.AAA");
        EXPECT_EQ(s.starts.lines[1],
                  "/opt/demo/Tov_View -caption " + base + ";~~BANDS -xy 590 10 " + temp + "Pavex_AA.AAB");
        EXPECT_EQ(s.starts.lines[2],
                  "/opt/demo/Tov_View -caption " + base + ";~~ERROR -xy 380 240 " + temp + "Pavex_AA.AAC");
        const auto input = image(c.base_name);
        const auto coded = subband_code({input, 200, 200}, c.parameters);
        ASSERT_TRUE(coded) << c.name;
        EXPECT_EQ(s.result(0), coded->decoded) << c.name;
        EXPECT_EQ(s.result(1), coded->bands) << c.name;
        EXPECT_EQ(s.result(2), coded->error) << c.name;
        if (c.parameters.filter == f53 && c.parameters.step == 1) {
            EXPECT_EQ(s.result(0) == input, c.parameters.steps == uniform) << c.name << ": lossless only at one step";
        }
        const std::string readout = s.dialog->text(quality_readout);
        const auto quality = measure_quality({input, 200, 200}, coded->decoded);
        ASSERT_TRUE(quality);
        EXPECT_EQ(readout, readout_text(*quality, rate_figures(coded->bits_per_pixel, RdRateCounts::entropy, 40000)))
            << c.name;
        EXPECT_TRUE(label_shows_whole(*s.dialog, readout)) << readout;
    }
}

// Room for the input but not for the coder: the memory box, no viewer, no
// result left, and the next run with room succeeds.
TEST(SubbandDialog, NoRoomForTheCoderShowsTheMemoryBoxAndRunsAgainLater) {
    SubbandSession s;
    ModalRecorder modals;
    set_memory_limit(100000);  // the 200 x 200 input fits, the coefficients do not
    s.dialog->click(id_run);
    set_memory_limit(std::nullopt);
    ASSERT_EQ(modals.shown.size(), 1u);
    EXPECT_EQ(modals.shown[0].message, "GlobalAllocPtr failed.");
    EXPECT_TRUE(s.starts.lines.empty());
    EXPECT_TRUE(std::filesystem::is_empty(s.temp.path())) << "no result left behind";
    s.dialog->click(id_run);
    EXPECT_EQ(s.starts.lines.size(), 3u);
}

TEST(SubbandDialog, HelpShowsTheSubbandTopicAndCloseReleasesIt) {
    clear_help_requests();
    {
        SubbandSession s;
        s.dialog->click(id_help);
        s.dialog->click(id_close);
    }
    EXPECT_EQ(help_requests(), (std::vector<std::string>{"topic 534", "quit"}));
    shut_down_help();
    clear_help_requests();
}

// The run shows the wait cursor until its last viewer has started.
TEST(SubbandDialog, TheRunShowsTheWaitCursor) {
    SubbandSession s;
    std::vector<bool> waiting;
    set_process_starter([&](std::string_view) {
        waiting.push_back(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        return true;
    });
    s.dialog->click(id_run);
    set_process_starter({});
    EXPECT_EQ(waiting, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "restored";
}

}  // namespace
