// Drawing a rate-distortion plot with QPainter: the axes with their ticks
// and labels, a coloured line with markers for each curve, the legend, the
// current run's mark, the lossless row, the curves' note under the rate
// axis, and the line of the point clicked;
// while the curves are being computed, how far the computation is. The
// window paints itself with it, and its pictures for the clipboard and PNG.
#pragma once

#include <string>
#include <vector>

#include "rd_curves.h"
#include "rd_plot_layout.h"
#include "result.h"

class QFont;
class QPainter;

// What one picture of the plot shows; the pointers are null where there is
// nothing of the kind.
struct RdPlotScene {
    const RdCurveSet* curves = nullptr;   // none while they are computed
    const RdCurrentRun* current = nullptr;
    const Failure* failure = nullptr;     // the computation's
    std::string caption;                  // the title when the curves have none
    std::string readout;                  // the bottom line: the point clicked
    RdQuality quality = RdQuality::psnr;  // up the axis
    int done = 0, total = 0;              // the computation's progress
};

// The layout of the plot in a picture of this size, its margins measured in
// `font`, the note's place among them.
RdPlotLayout rd_plot_layout(const RdPlotScene& scene, const QFont& font, double width, double height);
void paint_rd_plot(QPainter& painter, const QFont& font, double width, double height, const RdPlotScene& scene);
// The legend's entries: the curves' labels, then the current run's.
std::vector<std::string> rd_plot_legend(const RdPlotScene& scene);
