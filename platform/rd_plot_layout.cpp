/*
 * Chooses axis ranges and ticks from the data and maps points to pixels. The constructor collects
 * the rates and finite figures of the drawable points, turns each list into a range with
 * axis_range_of, then cuts the plot's rectangle out of the margins. After that place() checks a
 * point and hands it to x_of and y_of, which scale by the stored ranges; infinite quality goes to
 * the lossless row instead.
 */
#include "rd_plot_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The step between linear ticks: 1, 2 or 5 times a power of ten, the
// smallest that needs no more than 8 steps over the span.
double nice_step(double span) {
    // A span of 13.5 gives rough 1.6875 and power 1; factor 1 is too small, so the step is 2.
    const double rough = span / 8.0;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= rough) return factor * power;
    return 10.0 * power;
}

AxisRange linear_range(double low, double high) {
    // A single value has no span to divide, and nice_step would take the logarithm of 0. The value
    // 40 is widened by 4 to 36..44, the value 0 to -1..1.
    if (high <= low) {
        const double pad = low == 0.0 ? 1.0 : std::max(std::abs(low) * 0.1, 0.5);
        low -= pad;
        high += pad;
    }
    const double step = nice_step(high - low);
    AxisRange range;
    // The ends move outward to whole steps: 31.2..44.7 with step 2 becomes 30..46. The 1e-9 keeps
    // a value that already lies on a tick from gaining an extra step through rounding.
    range.low = std::floor(low / step + 1e-9) * step;
    range.high = std::ceil(high / step - 1e-9) * step;
    const int count = int(std::lround((range.high - range.low) / step));
    for (int i = 0; i <= count; ++i) range.ticks.push_back(range.low + i * step);
    return range;
}

AxisRange log2_range(double low, double high) {
    // Both values must be above 0, which axis_range_of sees to. 0.3..1.5 gives exponents -2 and 1,
    // so the ticks are 1/4, 1/2, 1 and 2.
    int first = int(std::floor(std::log2(low) + 1e-9));
    int last = int(std::ceil(std::log2(high) - 1e-9));
    // Happens when all values sit on one power of two: 1 alone becomes 1/2..2.
    if (last <= first) {
        --first;
        ++last;
    }
    AxisRange range;
    range.log2 = true;
    range.low = std::ldexp(1.0, first);
    range.high = std::ldexp(1.0, last);
    for (int e = first; e <= last; ++e) range.ticks.push_back(std::ldexp(1.0, e));
    return range;
}

// Where `value` lies between the range's ends, 0 to 1.
double fraction(const AxisRange& range, double value) {
    if (range.log2) return (std::log2(value) - std::log2(range.low)) / (std::log2(range.high) - std::log2(range.low));
    return (value - range.low) / (range.high - range.low);
}

}  // namespace

bool drawable_rate(double bits_per_pixel, bool log2) {
    return std::isfinite(bits_per_pixel) && (!log2 || bits_per_pixel > 0.0);
}

std::string tick_text(const AxisRange& range, double value) {
    char text[32];
    if (range.log2) {
        // Below 1 as fractions (1/128 is shorter than 0.0078125, and reads as the rate it is).
        if (value > 0.0 && value < 1.0) std::snprintf(text, sizeof text, "1/%g", 1.0 / value);
        else std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    const double step = range.ticks.size() > 1 ? range.ticks[1] - range.ticks[0] : 1.0;
    // Step 0.5 needs 1 decimal, 0.02 needs 2, and steps of 1 or more need none. A tick that
    // rounding left a hair off zero is printed as 0, not as "-0.0".
    const int decimals = std::max(0, int(std::ceil(-std::log10(step) - 1e-9)));
    std::snprintf(text, sizeof text, "%.*f", decimals, std::abs(value) < step * 1e-6 ? 0.0 : value);
    return text;
}

AxisRange axis_range_of(const std::vector<double>& values, bool log2) {
    double low = 0.0, high = 0.0;
    bool any = false;
    for (double v : values) {
        if (!std::isfinite(v) || (log2 && v <= 0.0)) continue;
        low = any ? std::min(low, v) : v;
        high = any ? std::max(high, v) : v;
        any = true;
    }
    if (!any) return log2 ? log2_range(1.0, 2.0) : linear_range(0.0, 1.0);
    return log2 ? log2_range(low, high) : linear_range(low, high);
}

RdPlotLayout::RdPlotLayout(const RdCurveSet& curves, const std::vector<RdPoint>& extra, double width, double height,
                           const PlotMargins& margins, RdQuality quality)
    : quality_(quality) {
    std::vector<double> rates, figures;
    const auto take = [&](const RdPoint& point) {
        const std::optional<double> figure = rd_quality_of(point, quality);
        // A point that cannot be drawn widens neither axis. A lossless one still counts for the
        // rate axis but not for the quality axis, which could not hold infinity.
        if (!figure || !drawable_rate(point.bits_per_pixel, curves.x_log2)) return;
        rates.push_back(point.bits_per_pixel);
        if (std::isinf(*figure) && *figure > 0)
            lossless_ = true;
        else
            figures.push_back(*figure);
    };
    for (const RdCurve& curve : curves.curves)
        for (const RdPoint& point : curve.points) take(point);
    for (const RdPoint& point : extra) take(point);
    x_ = axis_range_of(rates, curves.x_log2);
    y_ = axis_range_of(figures, false);
    area_ = {margins.left, margins.top, std::max(1.0, width - margins.left - margins.right),
             std::max(1.0, height - margins.top - margins.bottom)};
    scale_ = area_;
    if (lossless_) {
        // The lossless row stands apart from the finite scale's top tick.
        const double gap = std::min(28.0, area_.height * 0.15);
        scale_.y += gap;
        scale_.height = std::max(1.0, scale_.height - gap);
    }
}

double RdPlotLayout::x_of(double bits_per_pixel) const {
    return area_.x + fraction(x_, bits_per_pixel) * area_.width;
}

// Pixels grow downward, so the fraction is taken off the bottom edge.
double RdPlotLayout::y_of(double quality) const { return scale_.bottom() - fraction(y_, quality) * scale_.height; }

std::optional<std::pair<double, double>> RdPlotLayout::place(const RdPoint& point) const {
    const std::optional<double> figure = rd_quality_of(point, quality_);
    if (!figure) return std::nullopt;
    return place(point.bits_per_pixel, *figure);
}

std::optional<std::pair<double, double>> RdPlotLayout::place(double bits_per_pixel, double quality) const {
    // Checked before x_of, which on a log2 axis takes the rate's logarithm.
    if (!drawable_rate(bits_per_pixel, x_.log2) || std::isnan(quality)) return std::nullopt;
    if (std::isinf(quality)) {
        if (quality < 0) return std::nullopt;
        return std::pair{x_of(bits_per_pixel), lossless_y()};
    }
    return std::pair{x_of(bits_per_pixel), y_of(quality)};
}
