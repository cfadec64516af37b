// Where a rate-distortion plot puts things: the value ranges of its axes and
// their ticks, chosen from the data, and the mapping from a point's bits per
// pixel and quality (PSNR or SSIM) to a place in the plot's rectangle. A point
// of MSE 0 (PSNR infinite) has no place on the PSNR scale; it goes to a row of
// its own at the top edge of the rectangle, above the highest tick. A point
// without the quality's figure has no place at all. No Qt here: the window
// measures its texts and hands the margins in.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rd_curves.h"

// The run the demo made last, drawn on top of the curves.
struct RdCurrentRun {
    RdPoint point;   // its parameter and MSE are shown when known
    bool figures_known = false;  // false: only bits per pixel and PSNR were given
    std::string label;
};

struct PlotBox {
    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
    double right() const { return x + width; }
    double bottom() const { return y + height; }
};

struct AxisRange {
    double low = 0.0;
    double high = 1.0;
    bool log2 = false;          // ticks at powers of two, the scale by exponent
    std::vector<double> ticks;  // from low to high, both included
};

// The tick's text: as few decimals as the tick spacing needs.
std::string tick_text(const AxisRange& range, double value);

// The range that holds every value and ends on ticks: linear steps of 1, 2 or
// 5 times a power of ten, some 4 to 8 of them; on a log2 axis the powers of two
// around the values (only those above 0 count). Values that are all equal get
// a step on either side; no values give 0..1 (log2: 1..2).
AxisRange axis_range_of(const std::vector<double>& values, bool log2);

// The room the texts around the plot take, in pixels.
struct PlotMargins {
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
};

// The line of small text under the rate axis's label (RdCurveSet::note).
struct RdPlotNote {
    std::string text;
    PlotBox box;  // where it is drawn, centred
};

class RdPlotLayout {
public:
    // The ranges hold every drawable point of `curves` and `extra` (the
    // current run), as (bits per pixel, figure of `quality`) pairs.
    RdPlotLayout(const RdCurveSet& curves, const std::vector<RdPoint>& extra, double width, double height,
                 const PlotMargins& margins, RdQuality quality = RdQuality::psnr);

    const AxisRange& x() const { return x_; }
    const AxisRange& y() const { return y_; }
    const PlotBox& area() const { return area_; }
    RdQuality quality() const { return quality_; }
    // Whether a point of infinite PSNR is among the data, and the height of
    // its row: the area's top edge. The finite scale then ends a little below.
    bool has_lossless_row() const { return lossless_; }
    double lossless_y() const { return area_.y; }

    // Where a point is drawn at its figure of the layout's quality; none when
    // it cannot be (no such figure, a rate not above 0 on a log2 axis, a value
    // not a number).
    std::optional<std::pair<double, double>> place(const RdPoint& point) const;
    std::optional<std::pair<double, double>> place(double bits_per_pixel, double quality) const;
    double x_of(double bits_per_pixel) const;
    double y_of(double quality) const;  // finite figures only

    // The note under the rate axis's label, once the painter has measured it.
    const std::optional<RdPlotNote>& note() const { return note_; }
    void set_note(RdPlotNote note) { note_ = std::move(note); }

private:
    AxisRange x_, y_;
    PlotBox area_;  // the axes' rectangle
    PlotBox scale_; // the part of it the finite scale spans
    RdQuality quality_ = RdQuality::psnr;
    bool lossless_ = false;
    std::optional<RdPlotNote> note_;
};

// Whether a point can be drawn on an axis of this kind.
bool drawable_rate(double bits_per_pixel, bool log2);
