/*
 * Turns a Plot into SVG text by appending elements to one string. The extent of the drawable
 * points over all curves fixes one AxisRange per axis, and that range then places the grid, ticks
 * and points alike, so they agree. Data values first become axis values (the value itself or its
 * base-2 logarithm), then a fraction of the range, then pixels. SVG paints in document order, so
 * the background and axes are written before the curves.
 */
#include "svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>

namespace {

// Picture sizes in SVG user units. The plotting area ends at 420, which leaves room below it for
// tick labels at 439 and the axis label at 464; a note at 486 needs the extra note_height.
constexpr double least_width = 760, plain_height = 480, note_height = 20;
constexpr double left = 70, top = 50, right = 530, bottom = 420;  // the plotting area
constexpr double legend_x = 550, legend_row = 22;
// Shared by curves and legend, both indexing modulo the array's size, so a ninth curve takes the
// first colour again.
constexpr const char* colours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd",
                                   "#ff7f0e", "#8c564b", "#e377c2", "#17becf"};

// Two decimals are enough for coordinates and keep the text short.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Works byte by byte: the bytes of a multi-byte UTF-8 character are all above 127, match no case
// and pass through intact.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Where a value lies along its axis: itself, or its base-2 logarithm.
std::optional<double> axis_value(double value, AxisScale scale) {
    // This test comes first because a NaN would slip past the comparison with 0 below.
    if (!std::isfinite(value)) return std::nullopt;
    if (scale == AxisScale::linear) return value;
    if (value <= 0.0) return std::nullopt;
    return std::log2(value);
}

// The position is kept apart from the text because they differ on a log2 axis: the tick labelled 8
// is at 3.
struct Tick {
    double at;  // in axis values
    std::string label;
};

struct AxisRange {
    double low = 0.0;
    double high = 1.0;
    std::vector<Tick> ticks;

    // Needs high > low. The range builders ensure it by widening past the points, even when all of
    // them share one value.
    double fraction(double at) const { return (at - low) / (high - low); }
};

double x_pixel(const AxisRange& x, double at) { return left + x.fraction(at) * (right - left); }
// SVG's y grows downwards, so the fraction is taken off the bottom: 0 gives 420, 1 gives 50.
double y_pixel(const AxisRange& y, double at) { return bottom - y.fraction(at) * (bottom - top); }

// 1, 2 or 5 times a power of ten, near span / 6.
double nice_step(double span) {
    // For a span of 21.2, raw is 3.53 and magnitude 1, so normal is 3.53 and the step 5. A span of
    // 0 would have no logarithm, hence the margin in linear_range.
    const double raw = span / 6.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double normal = raw / magnitude;
    return magnitude * (normal < 1.5 ? 1.0 : normal < 3.0 ? 2.0 : normal < 7.0 ? 5.0 : 10.0);
}

// Round ends past a margin, so that no point sits on the frame.
AxisRange linear_range(double low, double high) {
    // Values 20 to 40 get a margin of 0.6, a span of 21.2 and a step of 5, so the axis runs from
    // 15 to 45 with seven ticks. A single value gets 1 on each side instead, which keeps the span
    // above 0.
    const double margin = low == high ? 1.0 : (high - low) * 0.03;
    low -= margin;
    high += margin;
    const double step = nice_step(high - low);
    AxisRange range{std::floor(low / step) * step, std::ceil(high / step) * step, {}};
    // Just enough decimals to show the step: 0 for 5, 1 for 0.1, 2 for 0.05. The 1e-9 stops a
    // logarithm a hair above a whole number from adding a digit.
    const int decimals = step >= 1.0 ? 0 : int(std::ceil(-std::log10(step) - 1e-9));
    // Both ends are multiples of the step, so the quotient is whole but for rounding error;
    // truncating it could lose the last tick.
    const int count = int(std::lround((range.high - range.low) / step));
    for (int i = 0; i <= count; ++i) {
        double at = range.low + i * step;
        if (std::fabs(at) < step * 1e-9) at = 0.0;  // no "-0"
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", decimals, at);
        range.ticks.push_back({at, text});
    }
    return range;
}

// Ticks at the whole powers of two, a third of one beyond the points; below 1
// labelled as fractions, 1/8 rather than 0.125.
AxisRange log2_range(double low, double high) {
    AxisRange range{low - 1.0 / 3.0, high + 1.0 / 3.0, {}};
    // A lone value of 1.32 lies at 0.4, with a range of 0.07 to 0.73 that holds no whole exponent;
    // it becomes 0 to 1, with ticks 1 and 2. The points still fit, as no whole exponent separates
    // them.
    if (std::ceil(range.low) > range.high) {  // no power of two in reach: widen to the neighbouring ones
        range.low = std::floor(low);
        range.high = range.low + 1.0;
    }
    for (int e = int(std::ceil(range.low)); e <= int(std::floor(range.high)); ++e) {
        char text[32];
        if (e >= 0)
            std::snprintf(text, sizeof text, "%.0f", std::ldexp(1.0, e));
        else
            std::snprintf(text, sizeof text, "1/%.0f", std::ldexp(1.0, -e));
        range.ticks.push_back({double(e), text});
    }
    return range;
}

AxisRange axis_range(const Plot& plot, bool horizontal) {
    const PlotAxis& axis = horizontal ? plot.x : plot.y;
    std::optional<double> low, high;
    for (const PlotCurve& curve : plot.curves)
        for (const PlotPoint& point : curve.points)
            if (auto at = axis_value(horizontal ? point.x : point.y, axis.scale)) {
                low = std::min(low.value_or(*at), *at);
                high = std::max(high.value_or(*at), *at);
            }
    // No drawable point at all: the axes still get a valid range. On log2 these arguments are
    // exponents, so the ticks are 1 and 2.
    if (!low) return axis.scale == AxisScale::linear ? linear_range(0.0, 1.0) : log2_range(0.0, 1.0);
    if (axis.scale == AxisScale::log2) return log2_range(*low, *high);
    AxisRange range = linear_range(*low, *high);
    // Values 0.5 to 1 would round out to 0.4 to 1.1; with a ceiling of 1 the axis ends at 1 and
    // the 1.1 tick goes. A point above the ceiling leaves the rounded range alone. The low end
    // stays below the ceiling, since it lies below every point.
    if (axis.ceiling && *high <= *axis.ceiling && range.high > *axis.ceiling) {
        range.high = *axis.ceiling;
        while (!range.ticks.empty() && range.ticks.back().at > *axis.ceiling + 1e-12) range.ticks.pop_back();
    }
    return range;
}

// The grid comes first so that the frame and tick marks cover its ends. Text is placed by its
// baseline, hence the 4 units that centre a y label on its tick.
void append_axes(std::string& svg, const Plot& plot, const AxisRange& x, const AxisRange& y) {
    svg += "<g class=\"grid\" stroke=\"#dddddd\" stroke-width=\"1\">\n";
    for (const Tick& tick : x.ticks) {
        const std::string at = number(x_pixel(x, tick.at));
        svg += "<line x1=\"" + at + "\" y1=\"" + number(top) + "\" x2=\"" + at + "\" y2=\"" + number(bottom) + "\"/>\n";
    }
    for (const Tick& tick : y.ticks) {
        const std::string at = number(y_pixel(y, tick.at));
        svg += "<line x1=\"" + number(left) + "\" y1=\"" + at + "\" x2=\"" + number(right) + "\" y2=\"" + at + "\"/>\n";
    }
    svg += "</g>\n";
    svg += "<rect x=\"" + number(left) + "\" y=\"" + number(top) + "\" width=\"" + number(right - left) +
           "\" height=\"" + number(bottom - top) + "\" fill=\"none\" stroke=\"black\"/>\n";

    svg += "<g class=\"x-ticks\" text-anchor=\"middle\">\n";
    for (const Tick& tick : x.ticks) {
        const std::string at = number(x_pixel(x, tick.at));
        svg += "<line x1=\"" + at + "\" y1=\"" + number(bottom) + "\" x2=\"" + at + "\" y2=\"" + number(bottom + 5) +
               "\" stroke=\"black\"/>\n";
        svg += "<text x=\"" + at + "\" y=\"" + number(bottom + 19) + "\">" + escaped(tick.label) + "</text>\n";
    }
    svg += "</g>\n<g class=\"y-ticks\" text-anchor=\"end\">\n";
    for (const Tick& tick : y.ticks) {
        const double at = y_pixel(y, tick.at);
        svg += "<line x1=\"" + number(left - 5) + "\" y1=\"" + number(at) + "\" x2=\"" + number(left) + "\" y2=\"" +
               number(at) + "\" stroke=\"black\"/>\n";
        svg += "<text x=\"" + number(left - 8) + "\" y=\"" + number(at + 4) + "\">" + escaped(tick.label) + "</text>\n";
    }
    svg += "</g>\n";
    svg += "<text class=\"x-label\" x=\"" + number((left + right) / 2) + "\" y=\"" + number(bottom + 44) +
           "\" text-anchor=\"middle\">" + escaped(plot.x.label) + "</text>\n";

    // The label is rotated about its own anchor, so it stays centred on the plot's height and
    // reads upwards.
    const std::string y_middle = number((top + bottom) / 2);
    svg += "<text class=\"y-label\" x=\"20\" y=\"" + y_middle + "\" text-anchor=\"middle\" transform=\"rotate(-90 20 " +
           y_middle + ")\">" + escaped(plot.y.label) + "</text>\n";
}

void append_curve(std::string& svg, const Plot& plot, const PlotCurve& curve, const char* colour, const AxisRange& x,
                  const AxisRange& y) {
    std::string points, markers;
    for (const PlotPoint& point : curve.points) {
        auto px = axis_value(point.x, plot.x.scale);
        auto py = axis_value(point.y, plot.y.scale);
        // Infinity has no axis value, so py is empty here; this flag keeps the point and makes cy
        // use the top edge without touching py.
        const bool on_top_edge = px && plot.infinity_label && point.y == INFINITY;
        // A skipped point leaves no gap: the polyline joins its drawable neighbours directly.
        if (!px || (!py && !on_top_edge)) continue;
        const double at_x = x_pixel(x, *px);
        const std::string cx = number(at_x);
        const std::string cy = number(on_top_edge ? top : y_pixel(y, *py));
        points += (points.empty() ? "" : " ") + cx + "," + cy;
        markers += "<circle cx=\"" + cx + "\" cy=\"" + cy + "\" r=\"3\"/>\n";
        if (on_top_edge) {  // inside the frame, on whichever side of the point has room
            const bool leftwards = at_x > (left + right) / 2;
            markers += "<text class=\"infinity\" x=\"" + number(at_x + (leftwards ? -6 : 6)) + "\" y=\"" +
                       number(top + 14) + "\" text-anchor=\"" + (leftwards ? "end" : "start") + "\" stroke=\"none\">" +
                       escaped(*plot.infinity_label) + "</text>\n";
        }
    }
    // The group's stroke and fill colour the circles; the polyline overrides the fill, and the
    // infinity label the stroke, which would thicken its letters. Markers follow the line so that
    // they lie over it.
    svg += "<g class=\"curve\" stroke=\"" + std::string(colour) + "\" fill=\"" + colour + "\">\n";
    svg += "<title>" + escaped(curve.label) + "</title>\n";
    svg += "<polyline fill=\"none\" stroke-width=\"2\" points=\"" + points + "\"/>\n" + markers + "</g>\n";
}

void append_legend(std::string& svg, const Plot& plot) {
    svg += "<g class=\"legend\">\n";
    for (std::size_t i = 0; i < plot.curves.size(); ++i) {
        const char* colour = colours[i % std::size(colours)];
        // Rows follow the order of plot.curves, from 60 in steps of 22, whether or not a curve has
        // drawable points.
        const double row = top + 10 + double(i) * legend_row;
        svg += "<line x1=\"" + number(legend_x) + "\" y1=\"" + number(row) + "\" x2=\"" + number(legend_x + 24) +
               "\" y2=\"" + number(row) + "\" stroke=\"" + colour + "\" stroke-width=\"2\"/>\n";
        svg += "<circle cx=\"" + number(legend_x + 12) + "\" cy=\"" + number(row) + "\" r=\"3\" fill=\"" + colour +
               "\"/>\n";
        svg += "<text x=\"" + number(legend_x + 32) + "\" y=\"" + number(row + 4) + "\">" +
               escaped(plot.curves[i].label) + "</text>\n";
    }
    svg += "</g>\n";
}

// The picture widens so that the longest legend entry fits beside the plot;
// 7 units a character is a sans-serif face's average at size 12, with room to spare.
double picture_width(const Plot& plot) {
    std::size_t longest = 0;
    for (const auto& curve : plot.curves) longest = std::max(longest, curve.label.size());
    // The terms are the text's start (550 + 32), its estimated width and a right margin of 16. A
    // label of 23 bytes needs 759 and keeps the least width of 760; one of 24 widens the picture
    // to 766. Multi-byte characters count once per byte, so they err towards a wider picture.
    return std::max(least_width, legend_x + 32 + 7 * double(longest) + 16);
}

}  // namespace

std::string plot_svg(const Plot& plot) {
    const double width = picture_width(plot);
    const double height = plain_height + (plot.note.empty() ? 0.0 : note_height);
    // Both ranges are found once, over all curves, before anything is drawn, so every curve shares
    // one scale.
    const AxisRange x = axis_range(plot, true);
    const AxisRange y = axis_range(plot, false);
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) + "\" height=\"" + number(height) +
           "\" viewBox=\"0 0 " + number(width) + " " + number(height) +
           "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<text class=\"title\" x=\"" + number(width / 2) + "\" y=\"28\" text-anchor=\"middle\" font-size=\"16\">" +
           escaped(plot.title) + "</text>\n";
    append_axes(svg, plot, x, y);
    // The note may be wider than the plotting area: it starts at the picture's left edge.
    if (!plot.note.empty())
        svg += "<text class=\"note\" x=\"12\" y=\"" + number(bottom + 66) +
               "\" font-size=\"11\" fill=\"#444444\">" + escaped(plot.note) + "</text>\n";
    for (std::size_t i = 0; i < plot.curves.size(); ++i)
        append_curve(svg, plot, plot.curves[i], colours[i % std::size(colours)], x, y);
    append_legend(svg, plot);
    svg += "</svg>\n";
    return svg;
}
