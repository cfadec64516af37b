#include "bench_scaling.h"

#include <cmath>

namespace {

struct Coder {
    const char* name;
    const char* benchmark;
    double bytes_per_pixel;  // what a call reads and writes, for the cache notes
    bool log_factor = false;
    const char* fixed_cost = "";
    bool yardstick = false;
};

const Coder coders[] = {
    {"PCM quantise b=3", "pcm_quantise", 1},
    {"PCM dither b=3 d=1", "pcm_dither", 1, false,
     "every dithered run first checks its noise formula against all 32768 dither draws"},
    {"DPCM model 3 b=4", "dpcm", 2},                     // the image and the difference image
    {"Subsampling c=2, 21 taps Hamming", "subsample", 1.25},  // in place, and the kept lattice
    {"Spectrum N × N", "spectrum", 9, true},             // the image and two float planes
    {"Motion step, blocks 8", "motion_step", 6},         // two frames in, four images out
    {"Block DCT N=8 K=64 step 16", "block_dct", 4},      // the image in, three pictures out
    {"Subband 9/7 L=5 step 8", "subband_97", 12},        // and a plane of doubles
    {"Subband 5/3 L=5 step 8", "subband_53", 8},         // and a plane of int32
    {"memcpy of the image (yardstick)", "copy_image", 2, false, "", true},
};

}  // namespace

std::optional<double> log_log_slope(const std::vector<double>& x, const std::vector<double>& y) {
    const std::size_t n = x.size();
    if (n < 2 || y.size() != n) return std::nullopt;
    double mean_x = 0, mean_y = 0;
    for (std::size_t i = 0; i < n; ++i) {
        mean_x += std::log(x[i]) / double(n);
        mean_y += std::log(y[i]) / double(n);
    }
    double covariance = 0, variance = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double dx = std::log(x[i]) - mean_x;
        covariance += dx * (std::log(y[i]) - mean_y);
        variance += dx * dx;
    }
    if (variance == 0) return std::nullopt;
    return covariance / variance;
}

std::vector<ScalingRow> scaling_rows(const BenchReports& reports) {
    std::vector<ScalingRow> rows;
    for (const Coder& coder : coders) {
        ScalingRow row{coder.name, {}, std::nullopt, std::nullopt, coder.fixed_cost, coder.yardstick,
                       coder.bytes_per_pixel};
        std::vector<double> pixels, ms, ms_over_log;
        for (int side : scaling_sides) {
            const auto value =
                reports.counter("scaling_bench", std::string(coder.benchmark) + "/" + std::to_string(side), "work_ms");
            row.ms.push_back(value);
            if (!value || *value <= 0) continue;
            const double p = double(side) * side;
            pixels.push_back(p);
            ms.push_back(*value);
            ms_over_log.push_back(*value / std::log2(p));
        }
        row.k = log_log_slope(pixels, ms);
        if (coder.log_factor) row.k_without_log = log_log_slope(pixels, ms_over_log);
        rows.push_back(row);
    }
    return rows;
}
