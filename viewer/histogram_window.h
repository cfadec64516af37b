// "Histogram": the 256-bin histogram of the image's grey values drawn as bars
// in a window of its own, over a strip of the greys the bins stand for.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "image_metrics.h"
#include "picture_window.h"

inline constexpr int histogram_bin_width = 2;
inline constexpr int histogram_bar_height = 150;
inline constexpr int histogram_width = 256 * histogram_bin_width;
inline constexpr int histogram_height = histogram_bar_height + 20;  // bars, a gap, the grey strip

// The picture (display values, histogram_width x histogram_height): bin v
// is a black bar as tall as its count over the largest count.
std::vector<std::uint8_t> histogram_picture(const Histogram& counts);

std::unique_ptr<PictureWindow> open_histogram_window(const Histogram& counts, const std::string& caption,
                                                     std::pair<int, int> position);
