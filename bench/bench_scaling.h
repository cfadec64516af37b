// How each coder's time grows with the image: the times of scaling_bench at
// every side and the exponent k of time ~ pixels^k fitted to them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bench_report.h"

inline constexpr int scaling_sides[] = {256, 512, 1024, 2048, 4096};

struct ScalingRow {
    std::string coder;
    std::vector<std::optional<double>> ms;  // one per side of scaling_sides
    std::optional<double> k;
    // The spectrum only: k of time / log2(pixels), the exponent left once the
    // transform's log factor is taken out.
    std::optional<double> k_without_log;
    // What the coder does once a call whatever the size, where that matters.
    std::string fixed_cost;
    bool yardstick = false;  // memcpy, not a coder
    double bytes_per_pixel = 0;  // the memory a call works on
};

std::vector<ScalingRow> scaling_rows(const BenchReports& reports);

// Least squares slope of log y over log x; none with fewer than two points.
std::optional<double> log_log_slope(const std::vector<double>& x, const std::vector<double>& y);
