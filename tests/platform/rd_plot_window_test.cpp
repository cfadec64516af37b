// The rate-distortion plot window: its axes and legend from the data, the
// current run's mark, the read-out of a point under real mouse input, the
// lossless row, the quality up the axis (PSNR or SSIM), the curves' note,
// the comparison its opener may offer, saving as PNG and SVG, and the
// computation on its worker thread with its progress and its cancelling when
// the window closes.
#include "rd_plot_window.h"

#include <gtest/gtest.h>

#include <new>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QTest>
#include <QWindow>
#include <QXmlStreamReader>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <thread>

#include "file_chooser.h"
#include "help.h"
#include "gui_support.h"
#include "dpcm_coder.h"
#include "pcm_coder.h"
#include "real_input.h"
#include "svg_plot.h"
#include "test_support.h"

namespace {

using namespace std::chrono_literals;

// The PSNR of a picture that came back unchanged, with an MSE of 0.
constexpr double infinite = std::numeric_limits<double>::infinity();

// Leaves the SSIM unset; tests that need one assign it afterwards.
RdPoint point(int parameter, double bpp, double mse, double psnr) { return {parameter, bpp, mse, psnr}; }

// Two curves as a PCM-like coder gives them; the second ends lossless.
RdCurveSet two_curves() {
    RdCurveSet set;
    set.title = "PCM of camm200";
    set.x_label = "bits per pixel";
    set.parameter_name = "bits";
    // Parameter and rate are the same number at each point, which makes places and read-outs easy
    // to predict.
    set.curves.push_back({"plain", {point(1, 1, 2000, 15.1), point(2, 2, 500, 21.2), point(4, 4, 30, 33.4), point(6, 6, 2, 45.1)}});
    set.curves.push_back({"dither", {point(1, 1, 2600, 14.0), point(3, 3, 120, 27.3), point(7, 7, 0.4, 52.1), point(8, 8, 0, infinite)}});
    set.technique = &pcm_coder;
    // The technique is set on the curves as well as on the set, so a test can give one curve
    // another technique.
    for (RdCurve& curve : set.curves) curve.technique = &pcm_coder;
    return set;
}

// The two curves with SSIMs given by hand, but for the dither curve's second
// point: a point without one, as a picture too small for SSIM has. The
// lossless point's SSIM is 1.
RdCurveSet with_ssim() {
    RdCurveSet set = two_curves();
    const double plain[] = {0.31, 0.52, 0.83, 0.97};
    for (std::size_t i = 0; i < 4; ++i) set.curves[0].points[i].ssim = plain[i];
    set.curves[1].points[0].ssim = 0.28;
    set.curves[1].points[2].ssim = 0.99;
    set.curves[1].points[3].ssim = 1.0;
    return set;
}

// The set is captured by value, so the computation does not depend on the caller's copy. It
// reports one step of one and answers straight away.
RdComputation at_once(RdCurveSet set) {
    return [set](const RdProgress& progress) -> Result<RdCurveSet> {
        progress(1, 1);
        return set;
    };
}

// A window shown, its curves in.
struct ShownPlot {
    // Returns once the curves have arrived and the window is exposed, so tests can ask for places
    // and send mouse events at once. The exposure is waited for after show(), since the native
    // window handle it needs belongs to a shown widget.
    explicit ShownPlot(RdCurveSet set, int width = 640, int height = 480)
        : window({"RD plot test", at_once(std::move(set)), std::nullopt, width, height}) {
        window.show();
        window.wait_for_curves();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.widget()->windowHandle()));
    }
    // Places are fractions of pixels; mouse events and pixel look-ups need the nearest whole one.
    QPoint at(std::pair<double, double> place) const { return QPoint(int(std::lround(place.first)), int(std::lround(place.second))); }
    RdPlotWindow window;
};

// Serves the program's windows until `condition` holds, 10 s at most.
void serve_until(const std::function<bool()>& condition) {
    // Running out of time is not reported here, so callers check the condition again afterwards.
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!condition() && std::chrono::steady_clock::now() < end) {
        // Progress and results from the worker thread, like mouse moves, reach the window while
        // its events are being served; a plain sleep would not bring them in.
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(1ms);
    }
}

// The current run's mark is filled with this.
const QColor current_yellow(255, 215, 0);

// How many pixels of `colour` lie within 8 pixels of `centre`.
int pixels_of(const QImage& image, QPoint centre, QColor colour) {
    // Looks at a square of 17 by 17 pixels, 289 at most. The colour must match exactly, so the
    // blended pixels of a smoothed edge do not count, and positions off the picture are skipped.
    int count = 0;
    for (int dy = -8; dy <= 8; ++dy)
        for (int dx = -8; dx <= 8; ++dx)
            if (image.valid(centre + QPoint(dx, dy)) && image.pixelColor(centre + QPoint(dx, dy)) == colour) ++count;
    return count;
}

// Half a pixel of tolerance, so that a mark right on an edge still counts as inside.
bool inside(const PlotBox& box, std::pair<double, double> place) {
    return place.first >= box.x - 0.5 && place.first <= box.right() + 0.5 && place.second >= box.y - 0.5 &&
           place.second <= box.bottom() + 0.5;
}

TEST(RdPlotAxes, RangesEndOnTicksAroundTheValues) {
    // The tick counts follow from the ranges: 10 to 55 in steps of 5 gives 10 ticks, and the
    // powers of two from 0.25 to 4 give 5. Without values the axis runs from 0 to 1.
    const struct {
        std::vector<double> values;
        bool log2;
        double low, high;
        std::size_t ticks;
    } cases[] = {
        {{1, 8}, false, 1, 8, 8},                 // steps of 1
        {{14.0, 52.1}, false, 10, 55, 10},        // steps of 5
        {{0.43, 0.61}, false, 0.40, 0.65, 6},     // steps of 0.05
        {{30, 30}, false, 27, 33, 7},             // one value: a step either side
        {{}, false, 0, 1, 6},
        {{0.125, 0.5, 2}, true, 0.125, 2, 5},
        {{0, -1, 0.3, 3}, true, 0.25, 4, 5},      // not above 0: no place on a log2 axis
        {{1, 1}, true, 0.5, 2, 3},
    };
    for (const auto& c : cases) {
        const AxisRange range = axis_range_of(c.values, c.log2);
        EXPECT_DOUBLE_EQ(range.low, c.low) << c.values.size();
        EXPECT_DOUBLE_EQ(range.high, c.high) << c.values.size();
        ASSERT_EQ(range.ticks.size(), c.ticks) << c.low;
        EXPECT_DOUBLE_EQ(range.ticks.front(), range.low);
        EXPECT_NEAR(range.ticks.back(), range.high, 1e-12);
    }
    // The step decides the decimals: steps of 0.05 write 0.5 as "0.50", steps of 5 write no
    // decimals. On a log2 axis values below 1 are written as fractions, so 0.0078125 becomes
    // "1/128".
    EXPECT_EQ(tick_text(axis_range_of({0.43, 0.61}, false), 0.5), "0.50");
    EXPECT_EQ(tick_text(axis_range_of({14.0, 52.1}, false), 35), "35");
    EXPECT_EQ(tick_text(axis_range_of({0.1, 2}, true), 0.125), "1/8");
    EXPECT_EQ(tick_text(axis_range_of({0.007, 8}, true), 0.0078125), "1/128");
    EXPECT_EQ(tick_text(axis_range_of({0.1, 2}, true), 2), "2");
}

TEST(RdPlotWindow, AxesFollowTheDataAndTheWindowsSize) {
    ShownPlot plot(two_curves());
    RdPlotLayout layout = plot.window.layout();
    EXPECT_DOUBLE_EQ(layout.x().low, 1);
    EXPECT_DOUBLE_EQ(layout.x().high, 8);
    EXPECT_DOUBLE_EQ(layout.y().low, 10) << "the finite PSNRs only: 14.0 .. 52.1";
    EXPECT_DOUBLE_EQ(layout.y().high, 55);
    EXPECT_FALSE(layout.x().log2);
    // Rate grows to the right, PSNR upwards.
    const auto low = plot.window.point_place(0, 0), high = plot.window.point_place(0, 3);
    ASSERT_TRUE(low && high);
    EXPECT_LT(low->first, high->first);
    // Pixel rows count downwards, so the higher PSNR has the smaller y.
    EXPECT_GT(low->second, high->second);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(inside(layout.area(), *plot.window.point_place(0, i))) << i;

    // A larger window: the plot lays itself out anew, the ranges stay.
    const double width = layout.area().width;
    plot.window.widget()->resize(900, 700);
    // Asked for again, because the copy taken earlier describes the old size.
    layout = plot.window.layout();
    // The window grew by 260 pixels, from 640 to 900; 200 leaves some room for the margins.
    EXPECT_GT(layout.area().width, width + 200);
    EXPECT_DOUBLE_EQ(layout.x().high, 8);
    EXPECT_TRUE(inside(layout.area(), *plot.window.point_place(1, 2)));

    RdCurveSet spread = two_curves();
    spread.x_log2 = true;
    // A rate of 0.2 lies between 1/8 and 1/4, so the axis has to start at the power of two below
    // it, 0.125.
    spread.curves[0].points[0].bits_per_pixel = 0.2;
    ShownPlot logarithmic(spread);
    EXPECT_TRUE(logarithmic.window.layout().x().log2);
    EXPECT_DOUBLE_EQ(logarithmic.window.layout().x().low, 0.125);
    EXPECT_DOUBLE_EQ(logarithmic.window.layout().x().high, 8);
}

// The legend takes the corner that covers no mark: here the lower right and
// the upper left hold marks, so every mark stays in sight.
TEST(RdPlotWindow, LegendLeavesTheMarksInSight) {
    RdCurveSet set;
    set.title = "Marks in two corners";
    set.parameter_name = "bits";
    // The first point is high at the lowest rate, the other four low at the high rates. That
    // leaves the upper right and the lower left for the legend.
    set.curves.push_back({"a curve with a long name for a wide legend",
                          {point(1, 1, 1, 50.0), point(5, 5, 2000, 15.0), point(6, 6, 1800, 16.0),
                           point(7, 7, 1500, 17.0), point(8, 8, 1200, 18.0)}});
    ShownPlot plot(set);
    const QImage image = plot.window.image();
    const QColor fill(0x1f, 0x77, 0xb4);  // the first curve's marks
    for (int i = 0; i < 5; ++i) {
        const auto place = plot.window.point_place(0, i);
        ASSERT_TRUE(place) << i;
        // A mark need not be untouched, since its curve's line or its rim may take pixels; under
        // the legend's box its colour would be gone.
        EXPECT_GT(pixels_of(image, plot.at(*place), fill), 5) << "mark " << i << " covered";
    }
}

TEST(RdPlotWindow, LegendNamesEveryCurveAndTheCurrentRun) {
    ShownPlot plot(two_curves());
    // Each entry says what its rates count.
    EXPECT_EQ(plot.window.legend(), (std::vector<std::string>{"plain [fixed code]", "dither [fixed code]"}));
    plot.window.set_current(point(5, 5, 9, 38.6), "5 bits");
    // The current run is added after the curves, under the label it was given.
    EXPECT_EQ(plot.window.legend(),
              (std::vector<std::string>{"plain [fixed code]", "dither [fixed code]", "current: 5 bits"}));

    // On a plot of several techniques each curve is named after its technique.
    RdCurveSet all = two_curves();
    all.combined = true;
    // One curve changes its technique while the other keeps PCM, so the two labels have to differ
    // in it.
    all.curves[1].technique = &dpcm_coder;
    ShownPlot combined(all);
    const std::vector<std::string> legend = combined.window.legend();
    ASSERT_EQ(legend.size(), 2u);
    EXPECT_EQ(legend[0], rd_legend_label(all, all.curves[0]));
    EXPECT_EQ(legend[1], rd_legend_label(all, all.curves[1]));
    // The comparisons above would also hold if both sides lacked the technique, so its name is
    // looked for directly.
    EXPECT_NE(legend[1].find("DPCM"), std::string::npos) << legend[1];
}

TEST(RdPlotWindow, TheCurrentRunsMarkFollowsEachRun) {
    ShownPlot plot(two_curves());
    // Before a run is set there is no mark, and the place is empty.
    EXPECT_FALSE(plot.window.current_place());
    plot.window.set_current(point(2, 2, 500, 21.2), "2 bits");
    const auto first = plot.window.current_place();
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->first, plot.window.point_place(0, 1)->first, 1e-9) << "on the curve's point of the same figures";
    EXPECT_NEAR(first->second, plot.window.point_place(0, 1)->second, 1e-9);

    // This form takes just the rate and the PSNR. The run gets a place, but figures_known stays
    // false because its MSE and parameter were not given.
    plot.window.set_current(5.0, 38.6, "5 bits");
    const auto second = plot.window.current_place();
    ASSERT_TRUE(second);
    EXPECT_GT(second->first, first->first);
    EXPECT_LT(second->second, first->second);
    EXPECT_EQ(plot.window.current()->label, "5 bits");
    EXPECT_FALSE(plot.window.current()->figures_known);

    // A run beyond the curves widens the axes to hold it.
    plot.window.set_current(point(9, 9.5, 0.05, 61.2), "9 bits");
    EXPECT_GE(plot.window.layout().x().high, 9.5);
    EXPECT_GE(plot.window.layout().y().high, 61.2);
    EXPECT_TRUE(inside(plot.window.layout().area(), *plot.window.current_place()));

    // The mark is drawn there: the ring's yellow.
    const QImage image = plot.window.image();
    // The mark is looked for after the axes were widened, at the place the new layout gives it.
    EXPECT_GT(pixels_of(image, plot.at(*plot.window.current_place()), current_yellow), 20)
        << "no mark where the current run is";
}

TEST(RdPlotWindow, HoverAndClickReadAPointsFigures) {
    ShownPlot plot(two_curves());
    QWindow* window = plot.window.widget()->windowHandle();
    const QPoint target = plot.at(*plot.window.point_place(1, 1));  // dither, 3 bits
    // The bytes at the end are a dash in UTF-8, written where a point has no SSIM.
    const std::string expected = "dither [fixed code]: bits 3   3.000 bpp   MSE 120.00   PSNR 27.30 dB   SSIM \xe2\x80\x94";

    // A few pixels off the centre on purpose: pointing near a mark is enough. The move is handled
    // as an event, so the text is waited for.
    QTest::mouseMove(window, target + QPoint(3, -2));
    serve_until([&] { return plot.window.hover_text() == expected; });
    EXPECT_EQ(plot.window.hover_text(), expected);
    EXPECT_EQ(plot.window.readout(), "") << "hovering keeps no figures";
    // Hovering shows the figures for the moment, a click keeps them in readout().
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, target);
    EXPECT_EQ(plot.window.readout(), expected);

    // Away from every mark: nothing to read.
    const PlotBox area = plot.window.layout().area();
    // Four pixels inside the lower left corner. The nearest mark sits on the left edge at 14.0 dB,
    // 4 of the scale's 45 dB above the bottom, well out of reach.
    const QPoint empty(int(area.x + 4), int(area.bottom() - 4));
    QTest::mouseMove(window, empty);
    serve_until([&] { return plot.window.hover_text().empty(); });
    EXPECT_EQ(plot.window.hover_text(), "");
    // A click on an empty spot clears the figures kept before.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, empty);
    EXPECT_EQ(plot.window.readout(), "");

    // The current run reads as such, with only the figures it was given.
    plot.window.set_current(5.0, 38.6, "5 bits");
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, plot.at(*plot.window.current_place()));
    // The MSE is left out altogether, whereas a missing SSIM is shown as a dash.
    EXPECT_EQ(plot.window.readout(), "current: 5 bits:   5.000 bpp   PSNR 38.60 dB   SSIM \xe2\x80\x94");
}

TEST(RdPlotWindow, ALosslessPointSitsOnTheTopEdge) {
    ShownPlot plot(two_curves());
    const RdPlotLayout layout = plot.window.layout();
    ASSERT_TRUE(layout.has_lossless_row());
    const auto lossless = plot.window.point_place(1, 3);
    ASSERT_TRUE(lossless) << "the MSE 0 point is lost";
    // An infinite PSNR has no place on a finite scale, so the point goes to the area's upper edge,
    // at its usual rate.
    EXPECT_DOUBLE_EQ(lossless->second, layout.area().y);
    EXPECT_DOUBLE_EQ(lossless->first, layout.x_of(8));
    // The row takes room from the scale: the top tick moves down by more than 5 pixels, so a
    // lossless point cannot be mistaken for one at the highest tick's PSNR.
    EXPECT_GT(layout.y_of(layout.y().high), layout.area().y + 5) << "the lossless row stands above the top tick";
    const QImage image = plot.window.image();
    // One pixel below the centre, because the centre lies on the edge of the plot area.
    EXPECT_NE(image.pixelColor(plot.at(*lossless) + QPoint(0, 1)), QColor(Qt::white)) << "no marker drawn";
    QTest::mouseClick(plot.window.widget()->windowHandle(), Qt::LeftButton, Qt::NoModifier, plot.at(*lossless));
    EXPECT_EQ(plot.window.readout(),
              "dither [fixed code]: bits 8   8.000 bpp   MSE 0.00   PSNR lossless (\xe2\x88\x9e dB)   SSIM \xe2\x80\x94");

    RdCurveSet finite = two_curves();
    // The dither curve held the one lossless point. Without it the row goes and the top tick is
    // back on the area's upper edge.
    finite.curves.pop_back();
    ShownPlot without(finite);
    EXPECT_FALSE(without.window.layout().has_lossless_row());
    EXPECT_NEAR(without.window.layout().y_of(without.window.layout().y().high), without.window.layout().area().y, 1e-9);
}

// What a saved SVG holds: each curve's title and circles, every text, the quality axis's label.
// The menu's check marks, by command.
std::vector<std::pair<int, bool>> check_marks(const RdPlotWindow& window) {
    // Copy, save and help have no check mark and are left out, so a result holds the two qualities
    // in menu order.
    std::vector<std::pair<int, bool>> marks;
    for (const RdPlotMenuItem& item : window.menu_items())
        if (item.checkable) marks.emplace_back(item.id, item.checked);
    return marks;
}

const std::vector<std::pair<int, bool>> psnr_checked{{rd_plot_psnr_command, true}, {rd_plot_ssim_command, false}};
const std::vector<std::pair<int, bool>> ssim_checked{{rd_plot_psnr_command, false}, {rd_plot_ssim_command, true}};

// The rows of the picture's left edge, where the quality axis's label stands
// alone, that hold any ink: how long the label is drawn.
int left_label_rows(const QImage& image, int columns) {
    // A row counts once however much ink it has. Just the number of rows matters, as the test
    // compares two labels drawn in the same strip.
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < columns; ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white)) {
                ++rows;
                break;
            }
    return rows;
}

TEST(RdPlotWindow, TheQualityMovesThePointsToTheirSsimPlacesAndBack) {
    const RdCurveSet set = with_ssim();
    ShownPlot plot(set);
    QWidget* widget = plot.window.widget();
    EXPECT_EQ(plot.window.quality(), RdQuality::psnr);
    EXPECT_EQ(check_marks(plot.window), psnr_checked);
    std::vector<std::string> texts;
    for (const RdPlotMenuItem& item : plot.window.menu_items()) texts.push_back(item.text);
    EXPECT_TRUE(std::count(texts.begin(), texts.end(), "Quality: PSNR") && std::count(texts.begin(), texts.end(), "Quality: SSIM"));
    // Kept flat, four points to a curve: point i of curve c is at c * 4 + i, so the third point of
    // the second curve is at 6.
    std::vector<std::optional<std::pair<double, double>>> at_psnr;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4; ++i) at_psnr.push_back(plot.window.point_place(c, i));
    // Measured before the switch, to compare with the shorter label afterwards.
    const int psnr_label = left_label_rows(plot.window.image(), 14);
    RdPoint run = point(5, 5, 9, 38.6);
    // Without an SSIM of its own the run would lose its mark once the quality changes.
    run.ssim = 0.9;
    plot.window.set_current(run, "5 bits");

    ASSERT_TRUE(plot.window.choose_menu_item(rd_plot_ssim_command));
    EXPECT_EQ(plot.window.quality(), RdQuality::ssim);
    EXPECT_EQ(check_marks(plot.window), ssim_checked);
    const RdPlotLayout layout = plot.window.layout();
    EXPECT_FALSE(layout.has_lossless_row()) << "an equal picture's SSIM is 1, on the scale";
    EXPECT_LE(layout.y().low, 0.28);
    EXPECT_GE(layout.y().high, 1.0);
    EXPECT_LT(layout.y().high, 1.2) << "the scale is of SSIM, not of PSNR";
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4; ++i) {
            const RdPoint& p = set.curves[std::size_t(c)].points[std::size_t(i)];
            const auto place = plot.window.point_place(c, i);
            // The point without SSIM must have no place at all, rather than one at 0. Going on
            // here also keeps the lines below from dereferencing an empty value.
            if (!p.ssim) {
                EXPECT_FALSE(place) << "a point without SSIM is drawn at " << c << " " << i;
                continue;
            }
            ASSERT_TRUE(place) << c << " " << i;
            // Only the quality axis changes, so the horizontal places must agree exactly with
            // those taken at PSNR.
            EXPECT_DOUBLE_EQ(place->first, at_psnr[std::size_t(c * 4 + i)]->first) << "the rate stays";
            EXPECT_DOUBLE_EQ(place->second, layout.y_of(*p.ssim)) << c << " " << i;
            EXPECT_TRUE(inside(layout.area(), *place));
        }
    // The first has an SSIM of 0.31 and the second of 1, and the lower value has the greater y.
    EXPECT_GT(plot.window.point_place(0, 0)->second, plot.window.point_place(1, 3)->second) << "SSIM grows upwards";
    EXPECT_DOUBLE_EQ(plot.window.current_place()->second, layout.y_of(0.9)) << "the run at its SSIM";
    EXPECT_LT(left_label_rows(plot.window.image(), 14), psnr_label) << "\"SSIM\" is shorter than \"PSNR (dB)\"";

    // The read-out gives both figures.
    QTest::mouseClick(widget->windowHandle(), Qt::LeftButton, Qt::NoModifier, plot.at(*plot.window.point_place(0, 2)));
    EXPECT_EQ(plot.window.readout(), "plain [fixed code]: bits 4   4.000 bpp   MSE 30.00   PSNR 33.40 dB   SSIM 0.8300");
    // Replaces the run by one with a rate and a PSNR alone. It has no mark here, but gets one
    // again below when the quality is back at PSNR.
    plot.window.set_current(5.0, 38.6, "5 bits");
    EXPECT_FALSE(plot.window.current_place()) << "a run without SSIM has no place on its scale";

    // The keys as the menu names them; P brings every point back.
    ASSERT_TRUE(activate(widget));
    real_key(widget, Qt::Key_P);
    EXPECT_EQ(plot.window.quality(), RdQuality::psnr);
    EXPECT_EQ(check_marks(plot.window), psnr_checked);
    // Compares whole optionals, so the point without SSIM has to be back as well, and the places
    // must equal the earlier ones exactly.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(plot.window.point_place(c, i), at_psnr[std::size_t(c * 4 + i)]) << c << " " << i;
    EXPECT_TRUE(plot.window.layout().has_lossless_row());
    EXPECT_TRUE(plot.window.current_place());
    real_key(widget, Qt::Key_S);
    EXPECT_EQ(plot.window.quality(), RdQuality::ssim);
    // Choosing the checked item again keeps its mark.
    ASSERT_TRUE(plot.window.choose_menu_item(rd_plot_ssim_command));
    EXPECT_EQ(check_marks(plot.window), ssim_checked);
    // The command and the menu item share their id and have the same effect on the check marks.
    ASSERT_TRUE(plot.window.send_command(rd_plot_psnr_command));
    EXPECT_EQ(check_marks(plot.window), psnr_checked);
}

TEST(RdPlotWindow, TheNoteStandsUnderTheRateAxisInRoomOfItsOwn) {
    RdCurveSet noted = two_curves();
    noted.note = "PCM counts fixed code words, DPCM the entropy, JPEG its file";
    // Two windows of the same size and data, so a difference in their plot areas comes from the
    // note.
    ShownPlot with(noted), without(two_curves());
    EXPECT_FALSE(without.window.layout().note());
    const RdPlotLayout layout = with.window.layout();
    ASSERT_TRUE(layout.note());
    EXPECT_EQ(layout.note()->text, noted.note);
    const PlotBox& box = layout.note()->box;
    const double line = QFontMetricsF(with.window.widget()->font()).height();
    EXPECT_GE(box.y, layout.area().bottom() + 2 * line) << "under the ticks and the rate axis's label";
    // 480 is the height ShownPlot gives its window; the last text line below the note, with 6
    // pixels to spare, belongs to the read-out.
    EXPECT_LE(box.bottom(), 480 - line - 6) << "above the read-out line";
    // The plot area must lose at least the height of the note's box, give or take a pixel; a
    // smaller loss would mean that the note uses room the axis texts need.
    EXPECT_LT(layout.area().height, without.window.layout().area().height - box.height + 1) << "the margins make room";
    const QImage image = with.window.image();
    // Counts the pixels in the note's box that are not white, each comparison adding 0 or 1.
    int ink = 0;
    for (int y = int(box.y); y < int(box.bottom()); ++y)
        for (int x = int(box.x); x < int(box.right()); ++x) ink += image.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_GT(ink, 50) << "the note is not drawn";
}

TEST(RdPlotWindow, TheComparisonIsOfferedWhereTheOpenerGivesOne) {
    const auto ids = [](const RdPlotWindow& window) {
        std::vector<int> found;
        for (const RdPlotMenuItem& item : window.menu_items()) found.push_back(item.id);
        return found;
    };
    ShownPlot plain(two_curves());
    EXPECT_EQ(ids(plain.window), (std::vector<int>{rd_plot_copy_command, rd_plot_save_command, rd_plot_psnr_command,
                                                   rd_plot_ssim_command, rd_plot_help_command}));
    // The command is refused as well as missing from the menu, so a key or an automation directive
    // cannot reach a comparison that nobody offers.
    EXPECT_FALSE(plain.window.send_command(rd_plot_compare_command));
    EXPECT_FALSE(plain.window.choose_menu_item(rd_plot_compare_command));

    int asked = 0;
    // The last argument is the opener's callback; its presence brings the item into the menu. The
    // window need not be shown for that.
    RdPlotWindow offering({"offering", at_once(two_curves()), std::nullopt, 640, 480, [&asked] { ++asked; }});
    const std::vector<RdPlotMenuItem> items = offering.menu_items();
    EXPECT_EQ(ids(offering), (std::vector<int>{rd_plot_copy_command, rd_plot_save_command, rd_plot_psnr_command,
                                               rd_plot_ssim_command, rd_plot_compare_command, rd_plot_help_command}));
    EXPECT_EQ(items[4].text, "Compare the techniques on this picture");
    // Building the menu must not start the comparison.
    EXPECT_EQ(asked, 0);
    ASSERT_TRUE(offering.choose_menu_item(rd_plot_compare_command));
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(offering.send_command(rd_plot_compare_command));
    EXPECT_EQ(asked, 2);
    // After destroy() the command may still be sent, but the callback must not run again.
    offering.destroy();
    offering.send_command(rd_plot_compare_command);
    EXPECT_EQ(asked, 2) << "a closed window offers nothing";
}

struct SvgParts {
    std::string error;  // the reader's, or "" when it read the file through
    bool root_svg = false;
    std::vector<std::string> curve_titles, texts;
    std::vector<int> circles;  // per curve
    std::string y_label;
};

SvgParts read_svg(const std::string& path) {
    SvgParts parts;
    QFile file(QString::fromStdString(path));
    // Leaves the other parts empty, so the test fails on the error text first.
    if (!file.open(QIODevice::ReadOnly)) return {"cannot open " + path};
    QXmlStreamReader svg(&file);
    bool in_curve = false;
    while (!svg.atEnd()) {
        if (svg.readNext() != QXmlStreamReader::StartElement) continue;
        if (svg.name() == QLatin1String("svg")) parts.root_svg = true;
        if (svg.name() == QLatin1String("g")) {
            // Each group that opens decides whether the titles and circles after it belong to a
            // curve; a group of another class switches the counting off.
            in_curve = svg.attributes().value("class") == QLatin1String("curve");
            if (in_curve) parts.circles.push_back(0);
        }
        if (in_curve && svg.name() == QLatin1String("title")) parts.curve_titles.push_back(svg.readElementText().toStdString());
        if (in_curve && svg.name() == QLatin1String("circle")) ++parts.circles.back();
        if (svg.name() == QLatin1String("text")) {
            // Read before the text, because readElementText() moves the reader on and the
            // element's attributes are gone then.
            const bool y_label = svg.attributes().value("class") == QLatin1String("y-label");
            parts.texts.push_back(svg.readElementText().toStdString());
            if (y_label) parts.y_label = parts.texts.back();
        }
    }
    if (svg.hasError()) parts.error = svg.errorString().toStdString();
    return parts;
}

struct RdPlotSaved : testing::Test {
    // The process id keeps test runs going on at the same time out of each other's directory.
    std::filesystem::path directory = std::filesystem::temp_directory_path() / ("rd_plot_test_" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(directory); }
    void TearDown() override {
        // A test's chooser refers to that test's local variables, so it must not stay installed
        // after the test.
        set_save_chooser({});
        std::filesystem::remove_all(directory);
    }
    std::string path(const char* name) const { return (directory / name).string(); }
};

TEST_F(RdPlotSaved, SaveAsWritesPngAndSvg) {
    ShownPlot plot(two_curves(), 500, 360);
    plot.window.set_current(point(5, 5, 9, 38.6), "5 bits");

    std::string answer = path("plot.png");
    // Captures answer by reference: assigning a new path to it changes what the next save is told.
    set_save_chooser([&](Window*, const std::string&) { return std::optional<std::string>(answer); });
    ASSERT_TRUE(plot.window.send_command(rd_plot_save_command));
    QImage png(QString::fromStdString(answer));
    ASSERT_FALSE(png.isNull()) << "no PNG written";
    EXPECT_EQ(png.size(), QSize(500, 360));
    // The picture has the window's own size, so the places on screen hold in the file too.
    EXPECT_GT(pixels_of(png, plot.at(*plot.window.current_place()), current_yellow), 20);

    answer = path("plot.svg");
    // save_as() returns the path it wrote to, and nothing when the save was refused.
    ASSERT_EQ(plot.window.save_as(), answer);
    const SvgParts svg = read_svg(answer);
    EXPECT_EQ(svg.error, "");
    EXPECT_TRUE(svg.root_svg);
    // The current run is written as a curve group of its own, with a title and one circle.
    EXPECT_EQ(svg.curve_titles, (std::vector<std::string>{"plain [fixed code]", "dither [fixed code]", "current: 5 bits"}));
    EXPECT_EQ(svg.circles, (std::vector<int>{4, 4, 1})) << "every point, the lossless one on the top edge, and the current run";
    EXPECT_EQ(svg.y_label, "PSNR (dB)");
    EXPECT_TRUE(std::count(svg.texts.begin(), svg.texts.end(), "lossless")) << "the lossless point labelled";

    // Another extension: refused in a box, nothing written.
    ModalRecorder modals;
    answer = path("plot.bmp");
    EXPECT_FALSE(plot.window.save_as());
    ASSERT_EQ(modals.shown.size(), 1u);
    EXPECT_EQ(modals.shown[0].title, "Save As");
    EXPECT_NE(modals.shown[0].message.find("PNG"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(answer));

    // The keys as the menu says: Ctrl+S saves, Ctrl+C copies the picture.
    answer = path("keyed.png");
    ASSERT_TRUE(activate(plot.window.widget()));
    // With Ctrl the key saves; a plain S would switch the quality to SSIM.
    real_key(plot.window.widget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(QImage(QString::fromStdString(answer)).isNull()) << "Ctrl+S saved nothing";
    // Emptied first, so that a picture found there afterwards can only come from Ctrl+C.
    QApplication::clipboard()->clear();
    real_key(plot.window.widget(), Qt::Key_C, Qt::ControlModifier);
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(500, 360));
    EXPECT_GT(pixels_of(copied, plot.at(*plot.window.current_place()), current_yellow), 20);
}

// The SVG saves what the window shows: at SSIM, its label and no lossless row.
TEST_F(RdPlotSaved, AnSvgSavedAtSsimHasTheSsimScale) {
    ShownPlot plot(with_ssim());
    RdPoint run = point(5, 5, 9, 38.6);
    run.ssim = 0.9;
    plot.window.set_current(run, "5 bits");
    plot.window.set_quality(RdQuality::ssim);
    ASSERT_TRUE(plot.window.save(path("ssim.svg")));
    const SvgParts svg = read_svg(path("ssim.svg"));
    EXPECT_EQ(svg.error, "");
    EXPECT_EQ(svg.y_label, "SSIM");
    EXPECT_FALSE(std::count(svg.texts.begin(), svg.texts.end(), "lossless"));
    // Four points of the plain curve, three of the dither curve and the run. The run is there
    // because it was given an SSIM.
    EXPECT_EQ(svg.circles, (std::vector<int>{4, 3, 1})) << "the point without SSIM left out";

    // A plot of every technique labels its lossless row at PSNR only.
    RdCurveSet all = with_ssim();
    all.combined = true;
    ShownPlot combined(all);
    combined.window.set_quality(RdQuality::ssim);
    ASSERT_TRUE(combined.window.save(path("all.svg")));
    const SvgParts all_svg = read_svg(path("all.svg"));
    EXPECT_FALSE(std::count(all_svg.texts.begin(), all_svg.texts.end(), "lossless"));
    // The same check on the drawing itself, without a window. The line below shows that the word
    // does occur at PSNR, so its absence here means something.
    EXPECT_EQ(plot_svg(rd_plot(all, RdQuality::ssim)).find("lossless"), std::string::npos);
    EXPECT_NE(plot_svg(rd_plot(all)).find("lossless"), std::string::npos);
}

// The computation waits at a gate after each point, so that the test sees it midway.
struct GatedComputation {
    // How many points the test has let through. The three values are atomic because the test and
    // the worker thread share them.
    std::atomic<int> allowed{0};
    std::atomic<bool> told_to_stop{false};
    std::atomic<bool> ended{false};
    RdComputation computation() {
        // Refers to this object from the worker thread, so the gate has to outlive the work. The
        // tests declare it before the window, whose destructor waits for the worker.
        return [this](const RdProgress& progress) -> Result<RdCurveSet> {
            RdCurveSet set = two_curves();
            // While it waits it asks, as a long computation would, whether it is still wanted.
            for (int done = 1; done <= 5 && !told_to_stop; ++done) {
                // With allowed at 2 the first two points pass and are reported as 1 and 2 of 5.
                // The third waits here and repeats 2 of 5 until the test lets it through or
                // progress() answers false.
                while (allowed < done && !told_to_stop) {
                    if (!progress(done - 1, 5)) told_to_stop = true;
                    std::this_thread::sleep_for(2ms);
                }
                if (!told_to_stop && !progress(done, 5)) told_to_stop = true;
            }
            // Set on both ways out, finished or stopped, so a test can wait for the end without
            // knowing which it was.
            ended = true;
            return set;
        };
    }
};

TEST(RdPlotWindow, ComputesInTheBackgroundAndShowsProgress) {
    GatedComputation gate;
    RdPlotWindow window({"progress", gate.computation()});
    window.show();
    EXPECT_TRUE(window.computing());
    // No curves before the computation has ended; a partial set is not handed out.
    EXPECT_EQ(window.curves(), nullptr);
    gate.allowed = 2;
    serve_until([&] { return window.progress() == std::pair{2, 5}; });
    EXPECT_EQ(window.progress(), (std::pair{2, 5}));
    EXPECT_TRUE(window.computing()) << "the window is served while the work waits";
    // The legend takes its entries from the curves, so it is still empty.
    EXPECT_TRUE(window.legend().empty());
    gate.allowed = 5;
    window.wait_for_curves();
    EXPECT_FALSE(window.computing());
    ASSERT_NE(window.curves(), nullptr);
    EXPECT_EQ(window.curves()->curves.size(), 2u);
    EXPECT_FALSE(gate.told_to_stop);
}

TEST(RdPlotWindow, ClosingTheWindowCancelsTheComputation) {
    GatedComputation gate;
    bool gone = false;
    {
        RdPlotWindow window({"cancel", gate.computation()});
        window.on_destroyed([&] { gone = true; });
        window.show();
        // Lets one point through, so that the window is closed with the work really under way.
        gate.allowed = 1;
        serve_until([&] { return window.progress().first == 1; });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.widget()->windowHandle()));
        window.widget()->close();  // as the close box does
        // The callback has run by the time close() returns. The window object is still there, so
        // it can be asked about its state below.
        EXPECT_TRUE(gone);
        EXPECT_TRUE(window.destroyed());
        EXPECT_FALSE(window.widget()->isVisible());
        // Opens the gate fully, so that a computation which was not told to stop would run to its
        // end and fail the check below instead of waiting for good.
        gate.allowed = 5;
        serve_until([&] { return gate.ended.load(); });
        EXPECT_TRUE(gate.told_to_stop) << "the computation was not told to stop";
        // The worker's end reaches the window through its events, later than the flag the worker
        // sets itself.
        serve_until([&] { return !window.computing(); });
        EXPECT_EQ(window.curves(), nullptr) << "an answer after closing is dropped";
    }
    // Destroyed mid-work: the destructor cancels and waits for the worker.
    GatedComputation abandoned;
    { RdPlotWindow window({"abandoned", abandoned.computation()}); }
    // This gate was never opened, so the worker could end only by being told to. That both flags
    // are set right after the block shows that the destructor waited. The window was never shown,
    // so the work begins without show().
    EXPECT_TRUE(abandoned.told_to_stop);
    EXPECT_TRUE(abandoned.ended);
}

TEST(RdPlotWindow, AFailedComputationIsShownInTheWindow) {
    // A failure is an ordinary answer of the computation: waiting ends as usual, and failure()
    // holds the text instead of curves() holding a set.
    RdPlotWindow window({"failed", [](const RdProgress&) -> Result<RdCurveSet> { return Failure("no image"); }});
    window.show();
    window.wait_for_curves();
    ASSERT_NE(window.failure(), nullptr);
    EXPECT_EQ(window.failure()->text(), "no image");
    EXPECT_FALSE(window.save("/nonexistent/plot.png")) << "nothing to save";
}

TEST(RdPlotWindow, MemoryThatRunsShortInTheComputationIsShownInTheWindow) {
    // An exception that left a thread's function would end the whole program, so it has to be
    // caught on the worker and turned into a failure with a text of its own.
    RdPlotWindow window({"short", [](const RdProgress&) -> Result<RdCurveSet> { throw std::bad_alloc(); }});
    window.show();
    window.wait_for_curves();
    ASSERT_NE(window.failure(), nullptr);
    EXPECT_EQ(window.failure()->text(), "not enough memory for the curves");
}

TEST(RdPlotWindow, HelpShowsItsTopicUntilTheWindowGoes) {
    // The record of requests outlasts a single test, so entries from earlier ones are removed
    // first.
    clear_help_requests();
    {
        // open_rd_plot() shows the window itself, so there is no show() here.
        auto plot = open_rd_plot({"help", at_once(two_curves())});
        EXPECT_TRUE(plot->widget()->isVisible());
        ASSERT_TRUE(activate(plot->widget()));
        real_key(plot->widget(), Qt::Key_F1);
        EXPECT_EQ(help_requests(), (std::vector<std::string>{"topic 536"}));
    }
    // Leaving the block destroyed the plot, which added the request to quit; before that the topic
    // stood alone.
    EXPECT_EQ(help_requests(), (std::vector<std::string>{"topic 536", "quit"}));
    shut_down_help();
}

// The preview program under automation: the directives for RdPlot wait for
// the curves, then save the picture and the plot, and close the window, which
// ends the program.
TEST(RdPlotPreview, AutomationTakesThePlotsPictureOnceItIsComputed) {
    TempDir dir;
    const std::string picture = dir.file("plot.png"), drawing = dir.file("plot.svg");
    // The save_as directive supplies the path that the save command would otherwise ask for. The
    // command's number is taken from the constant, so the two cannot drift apart.
    const auto result = run_process({std::string(BIN_DIR) + "/rd_plot_preview"},
                                    {"QT_QPA_PLATFORM=offscreen", "VORK_AUTOMATION=save_as=" + drawing + ";commands=RdPlot:" +
                                                                      std::to_string(rd_plot_save_command) + ";screenshot=RdPlot:" +
                                                                      picture + ";close=RdPlot"});
    EXPECT_EQ(result.status, 0) << result.err;
    const QImage image(QString::fromStdString(picture));
    ASSERT_FALSE(image.isNull()) << "no screenshot";
    // The size of a plot window opened without a size of its own.
    EXPECT_EQ(image.size(), QSize(640, 480));
    const std::string svg = read_text(drawing);
    // The curve's name and the current run's label both stand in the drawing, which shows that it
    // was saved after the computation.
    EXPECT_NE(svg.find("PCM with dither"), std::string::npos) << "no SVG saved";
    EXPECT_NE(svg.find("current: 4 bits"), std::string::npos);
}

}  // namespace
