// What a rate-distortion plot window says of its points, and the drawing
// (svg_plot.h) it saves of what it shows; no Qt here.
#pragma once

#include <optional>
#include <string>

#include "rd_curves.h"
#include "rd_plot_layout.h"
#include "svg_plot.h"

// The text a read-out gives for a point of a curve: its SSIM beside its PSNR,
// "SSIM —" where it has none.
std::string rd_point_text(const RdCurveSet& curves, const std::string& label, const RdPoint& point, bool figures_known = true);

// The plot as svg_plot.h draws it: each curve's (bits per pixel,
// quality) points, the current run as a curve of its own.
Plot rd_plot_of(const RdCurveSet& curves, const std::optional<RdCurrentRun>& current,
                RdQuality quality = RdQuality::psnr);
