// The subband demo's own cases of its dialog (what every still demo does is
// tried in tests/still_demo): the zeroed levels follow the level count, and
// the integer bank gives the picture back at one step.
#include <gtest/gtest.h>

#include "subband.h"
#include "still_demo_cases.h"

namespace {

using namespace subband_ids;

constexpr double f53 = double(SubbandFilter::integer_53), f97 = double(SubbandFilter::irreversible_97);
constexpr double uniform = double(SubbandSteps::uniform), weighted = double(SubbandSteps::weighted);

// Each step's labels, the zeroed bar's range and the values, in the order
// the user makes them: the zeroed levels follow the level count, and the same
// step in every band comes and goes with its box.
TEST(SubbandDialog, TheZeroedLevelsFollowTheLevelCount) {
    const auto shown = [](const char* levels_label, const char* zeroed_label, double filter, int levels, int step,
                          int zeroed, double steps) {
        return Shown{{{levels_text, levels_label}, {zeroed_text, zeroed_label}, {step_text, std::to_string(step)}},
                     {{zeroed_bar, zeroed, levels}},
                     {{filter_53, filter == f53}, {same_step_box, steps == uniform}},
                     {{"filter", filter}, {"levels", levels}, {"step", step}, {"zero", zeroed}, {"steps", steps}}};
    };
    DemoSession s(Demo::subband);
    expect_steps(s, {
        {"zeroed to the end", [](Dialog& d) { d.send_scroll(zeroed_bar, ScrollCode::bottom); },
         shown("3", "3 of 3", f97, 3, 8, 3, weighted)},
        {"levels to 5: D stays", [](Dialog& d) { d.send_scroll(levels_bar, ScrollCode::bottom); },
         shown("5", "3 of 5", f97, 5, 8, 3, weighted)},
        {"zeroed to the end again", [](Dialog& d) { d.send_scroll(zeroed_bar, ScrollCode::bottom); },
         shown("5", "5 of 5", f97, 5, 8, 5, weighted)},
        {"levels down to 2: D limited", [](Dialog& d) { d.send_scroll(levels_bar, ScrollCode::thumb_track, 1); },
         shown("2", "2 of 2", f97, 2, 8, 2, weighted)},
        {"one level less", [](Dialog& d) { d.send_scroll(levels_bar, ScrollCode::line_left); },
         shown("1", "1 of 1", f97, 1, 8, 1, weighted)},
        {"zeroed one step left", [](Dialog& d) { d.send_scroll(zeroed_bar, ScrollCode::line_left); },
         shown("1", "0 of 1", f97, 1, 8, 0, weighted)},
        {"zeroed past its end", [](Dialog& d) { d.send_scroll(zeroed_bar, ScrollCode::page_right); },
         shown("1", "1 of 1", f97, 1, 8, 1, weighted)},
        {"5/3 and levels 4: D kept",
         [](Dialog& d) {
             d.click(filter_53);
             d.send_scroll(levels_bar, ScrollCode::thumb_track, 3);
         },
         shown("4", "1 of 4", f53, 4, 8, 1, weighted)},
        {"step to the start", [](Dialog& d) { d.send_scroll(step_bar, ScrollCode::top); },
         shown("4", "1 of 4", f53, 4, 1, 1, weighted)},
        {"the same step in every band", [](Dialog& d) { d.click(same_step_box); },
         shown("4", "1 of 4", f53, 4, 1, 1, uniform)},
        {"step to the end, 9/7",
         [](Dialog& d) {
             d.send_scroll(step_bar, ScrollCode::bottom);
             d.click(filter_97);
         },
         shown("4", "1 of 4", f97, 4, 64, 1, uniform)},
        {"weighted steps again", [](Dialog& d) { d.click(same_step_box); },
         shown("4", "1 of 4", f97, 4, 64, 1, weighted)},
    });
}

// One step of 1 in every band: the integer bank gives the picture back; the
// weighted steps of the same bank do not.
TEST(SubbandDialog, TheIntegerBankAtOneUniformStepGivesThePictureBack) {
    for (bool same_step : {true, false}) {
        SCOPED_TRACE(same_step ? "the same step" : "weighted steps");
        DemoSession s(Demo::subband);
        s.dialog->click(filter_53);
        if (same_step) s.dialog->click(same_step_box);
        s.dialog->send_scroll(step_bar, ScrollCode::top);
        s.dialog->click(id_run);
        ASSERT_EQ(s.starts.lines.size(), 3u);
        EXPECT_EQ(load_tov_image(viewer_file_of(s.starts.lines[0]))->pixels == test_image("camm200").pixels, same_step);
    }
}

}  // namespace
