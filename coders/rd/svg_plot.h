// Line plots written as SVG text: curves of points with a legend, ticked and
// gridded axes and a title, for the rate-distortion figures (tovtool rd, the plot window's Save).
#pragma once

#include <optional>
#include <string>
#include <vector>

struct PlotPoint {
    double x = 0.0;
    double y = 0.0;
};

struct PlotCurve {
    std::string label;
    std::vector<PlotPoint> points;  // drawn in this order
};

enum class AxisScale { linear, log2 };

struct PlotAxis {
    std::string label;
    AxisScale scale = AxisScale::linear;  // log2: ticks at the powers of two, values above 0
    std::optional<double> ceiling;        // a linear axis ends here when no value lies above (SSIM's 1)
};

struct Plot {
    std::string title;
    PlotAxis x;
    PlotAxis y;
    std::vector<PlotCurve> curves;
    // With it, a point whose y is +infinity (a lossless result's PSNR) is
    // drawn on the top edge and labelled with this text; without it, it is
    // left out like every other point that cannot be drawn.
    std::optional<std::string> infinity_label;
    std::string note;  // a line of small text under the x axis's label (empty: none)
};

// The whole SVG document. Each curve is a <g class="curve"> holding a <title>
// with its label, one <polyline> and a <circle> per point; points that cannot
// be drawn (not finite, or not above 0 on a log2 axis; see infinity_label) are
// left out, and the curve still appears in the legend.
std::string plot_svg(const Plot& plot);
