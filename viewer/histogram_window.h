// "Histogram": the 256-bin histogram of the image's grey values drawn as bars
// in a window of its own, over a strip of the greys the bins stand for, with
// axes: the grey levels 0..255 along the bottom, the count scale at the side
// (its top the largest count), and a line above giving the largest count and
// the mean, which also show as a dashed line across and a dashed line down.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "image_metrics.h"
#include "picture_window.h"

inline constexpr int histogram_bin_width = 2;
inline constexpr int histogram_bar_height = 150;
inline constexpr int histogram_plot_left = 70;  // room for the count scale's labels
inline constexpr int histogram_plot_top = 22;   // room for the line of figures
inline constexpr int histogram_strip_top = histogram_plot_top + histogram_bar_height + 4;
inline constexpr int histogram_strip_height = 16;
inline constexpr int histogram_width = histogram_plot_left + 256 * histogram_bin_width + 16;
inline constexpr int histogram_height = histogram_strip_top + histogram_strip_height + 18;  // and the grey labels
inline constexpr int histogram_label_height = 12;

// A label's text, where it stands (the top of its line) and how it is aligned
// on its x: its left end, its centre or its right end.
struct HistogramLabel {
    enum class Anchor { left, centre, right };
    std::string text;
    int x = 0, y = 0;
    Anchor anchor = Anchor::left;
};

// What the histogram shows besides its bars, in pixels of its picture.
struct HistogramLayout {
    std::uint64_t largest = 1;  // the largest count (1 when every count is 0)
    int largest_grey = 0;       // the first grey that has it
    double mean = 0.0;          // of the counted greys
    int mean_x = 0;             // the column of the mean's line
    std::vector<int> count_ticks_y;  // the count scale's ticks, from the bottom (0) to the top (the largest)
    std::vector<HistogramLabel> labels;
};

// The bin of grey v covers columns histogram_plot_left + 2v and the next; a
// count c stands round(c * histogram_bar_height / largest) rows high.
HistogramLayout histogram_layout(const Histogram& counts);

// The picture (display values, histogram_width x histogram_height) without
// its labels' text: bin v a black bar as tall as its count over the largest
// count, the axes, ticks and marks.
std::vector<std::uint8_t> histogram_picture(const Histogram& counts);

// The picture with its labels' text written in.
std::vector<std::uint8_t> labelled_histogram_picture(const Histogram& counts);

std::unique_ptr<PictureWindow> open_histogram_window(const Histogram& counts, const std::string& caption,
                                                     std::pair<int, int> position);
