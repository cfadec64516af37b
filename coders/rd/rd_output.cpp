// Rate-distortion curves as a plot and as a table: what tovtool rd writes and
// the plot window saves.
#include <cmath>
#include <cstdio>
#include <optional>

#include "coder.h"
#include "rd_curves.h"
#include "rd_points.h"

namespace {

// ",PARAMETER,bits_per_pixel,rate_counts,mse,psnr_db,ssim\n" of one point;
// no SSIM figure for a picture that has none.
std::string figures(const RdPoint& point, RdRateCounts counts) {
    char psnr[32] = "inf";
    if (!std::isinf(point.psnr)) std::snprintf(psnr, sizeof psnr, "%.4f", point.psnr);
    char ssim[32] = "";
    if (point.ssim) std::snprintf(ssim, sizeof ssim, "%.6f", *point.ssim);
    char row[192];
    std::snprintf(row, sizeof row, ",%d,%.7g,%s,%.4f,%s,%s\n", point.parameter, point.bits_per_pixel,
                  rd_rate_counts_name(counts), point.mse, psnr, ssim);
    return row;
}

// How a legend names what a curve's rates count.
const char* counts_words(RdRateCounts counts) {
    switch (counts) {
        case RdRateCounts::fixed: return "fixed code";
        case RdRateCounts::entropy: return "entropy";
        case RdRateCounts::file: return "file";
    }
    return "";
}

}  // namespace

std::string rd_legend_label(const RdCurveSet& set, const RdCurve& curve) {
    const std::string label = set.combined ? std::string(curve.technique->title) + ": " + curve.label : curve.label;
    return label + " [" + counts_words(curve.rate_counts) + "]";
}

Plot rd_plot(const RdCurveSet& set, RdQuality quality) {
    Plot plot;
    plot.title = set.title;
    plot.x = {set.x_label, set.x_log2 ? AxisScale::log2 : AxisScale::linear};
    plot.y = {quality == RdQuality::ssim ? "SSIM" : "PSNR (dB)", AxisScale::linear};
    if (quality == RdQuality::ssim) plot.y.ceiling = 1.0;  // no SSIM lies above an equal picture's
    // An SSIM is never infinite (a picture equal to the image scores 1), so only PSNR has a lossless row.
    if (set.combined && quality == RdQuality::psnr) plot.infinity_label = "lossless";
    plot.note = set.note;
    for (const RdCurve& curve : set.curves) {
        PlotCurve drawn{rd_legend_label(set, curve), {}};
        for (const RdPoint& point : curve.points)
            if (const std::optional<double> figure = rd_quality_of(point, quality))
                drawn.points.push_back({point.bits_per_pixel, *figure});
        plot.curves.push_back(std::move(drawn));
    }
    return plot;
}

// The labels hold no commas or quotes, so no field is quoted.
std::string rd_csv(const RdCurveSet& set) {
    std::string text = set.combined ? "technique,setting,parameter,value,bits_per_pixel,rate_counts,mse,psnr_db,ssim\n"
                                    : "setting," + set.parameter_name + ",bits_per_pixel,rate_counts,mse,psnr_db,ssim\n";
    for (const RdCurve& curve : set.curves) {
        const std::string start = set.combined ? std::string(curve.technique->name) + "," + curve.label + "," +
                                                     rd_frame(*curve.technique, "").parameter_name
                                               : curve.label;
        for (const RdPoint& point : curve.points) text += start + figures(point, curve.rate_counts);
    }
    return text;
}
