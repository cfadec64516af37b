// A still demo's plot offers the comparison of every technique on its
// picture: a window of its own beside the plot, of the chosen test image or
// picture of one's own, that closes when another picture is chosen and goes
// with the demo.
#include <gtest/gtest.h>

#include <QWidget>

#include "demo_frame.h"
#include "demo_session.h"
#include "placement.h"
#include "rd_plot_window.h"
#include "tov_file.h"

namespace {

const DemoFrame& frame_of(const DemoSession& s) { return s.demo->frame(); }

// Asks the chosen picture's plot for the comparison; the comparison, its curves in.
RdPlotWindow* compared(DemoSession& s) {
    s.dialog->click(curves_button);
    RdPlotWindow* plot = frame_of(s).curves_plot();
    if (!plot || !plot->choose_menu_item(rd_plot_compare_command)) return nullptr;
    RdPlotWindow* comparison = frame_of(s).comparison_plot();
    if (comparison) comparison->wait_for_curves();
    return comparison;
}

bool inside_the_screen(const QWidget* widget) {
    const Box area = available_area(widget), frame = frame_box(widget);
    return frame.x >= area.x && frame.y >= area.y && frame.right() <= area.right() && frame.bottom() <= area.bottom();
}

TEST(StillDemoComparison, ATestImagesPlotOpensEveryTechniqueOnThatImage) {
    DemoSession s(Demo::pcm);
    EXPECT_EQ(frame_of(s).comparison_plot(), nullptr);
    RdPlotWindow* comparison = compared(s);
    ASSERT_NE(comparison, nullptr);
    EXPECT_EQ(comparison->caption(), "Every technique on Camman");
    ASSERT_NE(comparison->curves(), nullptr) << (comparison->failure() ? comparison->failure()->text() : "");
    const TovImage camman = *load_tov_image(std::string(DATA_DIR) + "/camm200.TOV");
    expect_same_curves(*comparison->curves(),
                       *rd_best_curves({camman.view(), "camm200"}, {}));
    EXPECT_TRUE(comparison->widget()->isVisible());
    EXPECT_TRUE(inside_the_screen(comparison->widget()));
    const Box plot = frame_box(frame_of(s).curves_plot()->widget()), placed = frame_box(comparison->widget());
    EXPECT_TRUE(!placed.overlaps(plot) || placed.y > plot.y) << "beside the plot, or below its caption";
    EXPECT_EQ(comparison->menu_items().size(), frame_of(s).curves_plot()->menu_items().size() - 1)
        << "the comparison offers no comparison of its own";

    // Asked again: the same window, brought back.
    comparison->widget()->showMinimized();
    ASSERT_TRUE(frame_of(s).curves_plot()->choose_menu_item(rd_plot_compare_command));
    EXPECT_EQ(frame_of(s).comparison_plot(), comparison);
    EXPECT_FALSE(comparison->widget()->isMinimized());

    // Another image: the comparison closes, the plot follows and offers the new one's.
    bool gone = false;
    comparison->on_destroyed([&gone] { gone = true; });
    s.dialog->click(zone_button);
    EXPECT_TRUE(gone);
    EXPECT_EQ(frame_of(s).comparison_plot(), nullptr);
    ASSERT_TRUE(frame_of(s).curves_plot()->choose_menu_item(rd_plot_compare_command));
    ASSERT_NE(frame_of(s).comparison_plot(), nullptr);
    EXPECT_EQ(frame_of(s).comparison_plot()->caption(), "Every technique on Zone");

    // Close takes both plots, the comparison computing or not.
    int closed = 0;
    frame_of(s).comparison_plot()->on_destroyed([&closed] { ++closed; });
    frame_of(s).curves_plot()->on_destroyed([&closed] { ++closed; });
    s.dialog->click(id_close);
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(frame_of(s).comparison_plot(), nullptr);
}

// The tables hold no row for a picture of one's own: DPCM's predictor is fitted to it.
TEST(StillDemoComparison, APictureOfOnesOwnIsComparedUnderItsOwnName) {
    OwnPng own;
    DemoSession s(Demo::pcm);
    ChooserAnswer chooser;
    chooser.path = own.path;
    s.dialog->click(other_image_button);
    RdPlotWindow* comparison = compared(s);
    ASSERT_NE(comparison, nullptr);
    EXPECT_EQ(comparison->caption(), "Every technique on my photo");
    ASSERT_NE(comparison->curves(), nullptr) << (comparison->failure() ? comparison->failure()->text() : "");
    RdOptions fitted;
    fitted.dpcm_fit = true;
    expect_same_curves(*comparison->curves(), *rd_best_curves({{own.grey, 40, 30}, "my photo"}, fitted));

    // The plot closed by hand: the comparison stays until the demo goes.
    frame_of(s).curves_plot()->destroy();
    EXPECT_EQ(frame_of(s).comparison_plot(), comparison);
    bool gone = false;
    comparison->on_destroyed([&gone] { gone = true; });
    s.dialog->click(id_close);
    EXPECT_TRUE(gone);
}

}  // namespace
