// What a plot window says of its points, and the drawing it saves.
#include "rd_plot_figures.h"

#include <cmath>
#include <cstdio>

namespace {

// `format` must take exactly one double; a text over 47 characters is cut by snprintf.
std::string figure(const char* format, double value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Infinity is caught first, since "%.2f" would print it as "inf".
std::string psnr_text(double psnr) {
    if (std::isinf(psnr) && psnr > 0) return "PSNR lossless (\xe2\x88\x9e dB)";
    return figure("PSNR %.2f dB", psnr);
}

std::string ssim_text(const std::optional<double>& ssim) {
    return ssim ? figure("SSIM %.4f", *ssim) : std::string("SSIM \xe2\x80\x94");
}

}  // namespace

std::string rd_point_text(const RdCurveSet& curves, const std::string& label, const RdPoint& point, bool figures_known) {
    std::string text = label + ":";
    // Without known figures both the parameter and the MSE are left out, so the text goes from the
    // label straight to the rate. An empty parameter name falls back to "parameter".
    if (figures_known) text += " " + (curves.parameter_name.empty() ? std::string("parameter") : curves.parameter_name) +
                               " " + std::to_string(point.parameter);
    text += "   " + figure("%.3f bpp", point.bits_per_pixel);
    if (figures_known) text += "   " + figure("MSE %.2f", point.mse);
    return text + "   " + psnr_text(point.psnr) + "   " + ssim_text(point.ssim);
}

Plot rd_plot_of(const RdCurveSet& curves, const std::optional<RdCurrentRun>& current, RdQuality quality) {
    Plot plot = rd_plot(curves, quality);
    if (plot.x.label.empty()) plot.x.label = "bits per pixel";
    if (quality == RdQuality::psnr) plot.infinity_label = "lossless";  // as the window draws it
    if (current) {
        // The run's curve is added even when it has no figure of this quality: its point list is
        // then empty, but its label still reaches the plot. With a figure it is a curve of a
        // single point.
        PlotCurve run{"current: " + current->label, {}};
        if (const std::optional<double> figure = rd_quality_of(current->point, quality))
            run.points.push_back({current->point.bits_per_pixel, *figure});
        plot.curves.push_back(std::move(run));
    }
    return plot;
}
