// The frame every demo dialog shares, driven through a real demo's dialog and
// through a small dialog with one parameter group.
#include "demo_frame.h"

#include <gtest/gtest.h>

#include "gui_support.h"
#include "help.h"
#include "help_topics.h"
#include "pcm_dialog.h"

namespace {

// Drives the shared DemoFrame through open dialogs and checks what it does with their events:
// which image label is enabled, where a scroll code moves a position, and when help is released.
// Some tests open a PcmDialog from its layout and procedure; others build a small template around
// a DemoFrame of their own. In both cases the demo or frame is declared before the dialog, so it
// is still there when the dialog is destroyed.
std::unique_ptr<Dialog> open_pcm(PcmDialog& demo) { return open_dialog(demo.layout(), demo.procedure()); }

TEST(DemoFrame, TheEnabledLabelMarksTheChosenImage) {
    PcmDialog demo(DirConfig{});
    auto dialog = open_pcm(demo);
    // No button has been clicked yet, so the camman image must already be the choice when the
    // dialog opens.
    for (const ImageChoice& image : still_images)
        EXPECT_EQ(dialog->enabled(label_of(image.button)), image.button == camman_button) << image.label;
    dialog->click(astronaut_button);
    EXPECT_FALSE(dialog->enabled(label_of(camman_button)));
    EXPECT_TRUE(dialog->enabled(label_of(astronaut_button)));
    // A second click on the chosen image must change nothing; a label that merely toggled would
    // fail here.
    dialog->click(astronaut_button);
    EXPECT_TRUE(dialog->enabled(label_of(astronaut_button)));
    EXPECT_FALSE(dialog->enabled(label_of(camman_button)));
}

TEST(DemoFrame, ButtonTextsAndLabelsNameTheImages) {
    PcmDialog demo(DirConfig{});
    auto dialog = open_pcm(demo);
    for (const ImageChoice& image : still_images) {
        EXPECT_EQ(dialog->text(image.button), image.base_name);
        EXPECT_EQ(dialog->text(label_of(image.button)), image.label);
    }
    EXPECT_EQ(dialog->layout().caption, "Pulse Code Modulation (PCM) - Demo");
}

TEST(DemoFrame, LabelsAreDrawnWholeApartAndBeginTheCaptionsWhole) {
    PcmDialog demo(DirConfig{});
    auto dialog = open_pcm(demo);
    DemoFrame frame(help_pcm);
    // The comparison below is strict, so -1 lets the first label begin in column 0. The check
    // relies on still_images running from left to right.
    int previous_last = -1;
    for (const ImageChoice& image : still_images) {
        const auto columns = centred_text_columns(*dialog, image.label);
        ASSERT_TRUE(columns) << image.label << " is cut";
        EXPECT_GT(columns->first, previous_last) << image.label << " runs into its left neighbour";
        previous_last = columns->second;
        // This frame is separate from the one the dialog's procedure uses. It gets the command
        // directly, and the choice is then read back through the dialog.
        frame.command(*dialog, image.button);
        EXPECT_EQ(frame.chosen_label(*dialog), image.label);
        EXPECT_EQ(frame.chosen_base_name(*dialog), image.base_name);
    }
}

TEST(DemoFrame, SteppingRuleOnABarWithMaxSix) {
    struct Case {
        ScrollCode code;
        int from, thumb, to;
    };
    // Each row gives code, start, thumb and result. A page is two steps, so 4 goes left to 2,
    // while 5 + 2 = 7 is held at 6 and 1 - 2 = -1 at 0. The thumb value counts only for the two
    // thumb codes, where 9 is also held at 6.
    const Case cases[] = {
        {ScrollCode::page_right, 5, 0, 6}, {ScrollCode::bottom, 2, 0, 6},       {ScrollCode::top, 5, 0, 0},
        {ScrollCode::line_left, 0, 0, 0},  {ScrollCode::line_right, 3, 0, 4},   {ScrollCode::page_left, 1, 0, 0},
        {ScrollCode::page_left, 4, 0, 2},  {ScrollCode::thumb_track, 1, 5, 5},  {ScrollCode::thumb_position, 1, 9, 6},
        {ScrollCode::end_scroll, 3, 0, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(stepped_position(c.code, c.from, c.thumb, 6), c.to) << int(c.code);
}

// A dialog with one group: check box 10 switches bar 11 and label 12.
struct GroupDemo {
    DemoFrame frame{help_pcm};
    int position = 5;
    std::vector<std::string> labels;

    DialogTemplate layout() const {
        return still_demo_template("Group", {{10, ControlKind::check_box, "&Group", 20, 70, 75, 10},
                                             {11, ControlKind::scroll_bar, "", 80, 90, 60, 10},
                                             {12, ControlKind::text_centred, "", 145, 90, 26, 10}});
    }
    DialogProcedure procedure() {
        return [this](Dialog& d, const DialogEvent& e) {
            switch (e.kind) {
                case EventKind::open:
                    frame.open(d);
                    // Runs the command branch once without ticking the box, so bar 11 and label 12
                    // start disabled to match it.
                    d.send_command(10);
                    // The range comes before the position because a position is clamped to the
                    // range in force.
                    d.set_scroll_range(11, 0, 6);
                    d.set_scroll_position(11, position);
                    return true;
                case EventKind::command:
                    // The command still goes on to the frame, whose answer is the one returned.
                    if (e.id == 10) DemoFrame::follow_check_box(d, 10, {11, 12});
                    return frame.command(d, e.id);
                case EventKind::scroll:
                    // The label is rewritten on each scroll event, tracking included, and labels
                    // keeps every text in order.
                    d.set_text(12, std::to_string(frame.step(d, e, 6, position)));
                    labels.push_back(d.text(12));
                    return true;
                case EventKind::close: return frame.close(d);
                default: return false;
            }
        };
    }
};

TEST(DemoFrame, CheckBoxesSwitchTheirGroups) {
    GroupDemo demo;
    auto dialog = open_dialog(demo.layout(), demo.procedure());
    EXPECT_FALSE(dialog->enabled(11));
    EXPECT_FALSE(dialog->enabled(12));
    dialog->click(10);
    EXPECT_TRUE(dialog->enabled(11));
    EXPECT_TRUE(dialog->enabled(12));
    dialog->click(10);
    EXPECT_FALSE(dialog->enabled(11));
}

TEST(DemoFrame, ThumbTrackingUpdatesTheLabelContinuously) {
    GroupDemo demo;
    auto dialog = open_dialog(demo.layout(), demo.procedure());
    // The box was never ticked, so bar 11 is disabled here; send_scroll still reaches the
    // procedure.
    dialog->send_scroll(11, ScrollCode::thumb_track, 2);
    dialog->send_scroll(11, ScrollCode::thumb_track, 3);
    dialog->send_scroll(11, ScrollCode::thumb_position, 3);
    dialog->send_scroll(11, ScrollCode::page_right);
    // The page step starts from the tracked position, 3 + 2 = 5. Starting from the opening value 5
    // would have given 6.
    EXPECT_EQ(demo.labels, (std::vector<std::string>{"2", "3", "3", "5"}));
    EXPECT_EQ(dialog->scroll_position(11), 5);
}

TEST(DemoFrame, HelpIsReleasedOnlyWhenItWasShown) {
    struct Case {
        bool ask_for_help;
        bool by_close_box;
        std::vector<std::string> requests;
    };
    // Both ways of closing must give the same requests: a quit after a topic was shown, and
    // nothing at all otherwise.
    const Case cases[] = {
        {true, false, {"topic 529", "quit"}},
        {true, true, {"topic 529", "quit"}},
        {false, false, {}},
        {false, true, {}},
    };
    for (const Case& c : cases) {
        // The request list outlives each dialog, so entries from the previous case would otherwise
        // be counted again.
        clear_help_requests();
        PcmDialog demo(DirConfig{});
        auto dialog = open_pcm(demo);
        if (c.ask_for_help) dialog->click(id_help);
        if (c.by_close_box)
            dialog->send_close();
        else
            dialog->click(id_close);
        EXPECT_TRUE(dialog->ended());
        EXPECT_EQ(dialog->result(), 1);
        EXPECT_EQ(help_requests(), c.requests);
    }
}

TEST(DemoFrame, EveryDemoHelpTopicExists) {
    for (int context : help_topics) EXPECT_TRUE(help_topic_exists(context)) << context;
    EXPECT_TRUE(help_file_found());
}

TEST(DemoFrame, EnterPressesRun) {
    int runs = 0;
    DemoFrame frame(help_pcm);
    auto dialog = open_dialog(still_demo_template("Run", {}), [&](Dialog& d, const DialogEvent& e) {
        if (e.kind == EventKind::command && e.id == id_run) ++runs;
        // The open event is left unhandled, so the frame sees nothing but commands.
        return e.kind == EventKind::command ? frame.command(d, e.id) : false;
    });
    dialog->press_enter();
    EXPECT_EQ(runs, 1);
}

}  // namespace
