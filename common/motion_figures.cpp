/*
 * Compares two predictions of a later frame, the earlier frame as it stands and a supplied
 * prediction, by their squared errors. motion_step_sums totals one step in integers, += pools
 * steps, and motion_figures divides only at the end, so pooled steps weigh by their pixels.
 */
#include "motion_figures.h"

#include <cmath>
#include <cstdio>
#include <limits>

MotionSums& MotionSums::operator+=(const MotionSums& other) {
    frame_difference += other.frame_difference;
    displaced_difference += other.displaced_difference;
    pixels += other.pixels;
    return *this;
}

MotionSums motion_step_sums(std::span<const std::uint8_t> earlier, std::span<const std::uint8_t> prediction,
                            std::span<const std::uint8_t> later) {
    MotionSums sums;
    for (std::size_t i = 0; i < later.size(); ++i) {
        const int plain = int(earlier[i]) - int(later[i]), displaced = int(prediction[i]) - int(later[i]);
        sums.frame_difference += std::uint64_t(plain * plain);
        sums.displaced_difference += std::uint64_t(displaced * displaced);
    }
    sums.pixels = later.size();
    return sums;
}

// The pixel count cancels in the gain, so it takes the raw sums: 400 against 100 gives 10
// log10(4), about 6.02 dB.
MotionFigures motion_figures(const MotionSums& sums) {
    MotionFigures figures;
    // With no pixels the figures keep their initial values, avoiding 0/0.
    if (sums.pixels == 0) return figures;
    figures.frame_difference = double(sums.frame_difference) / double(sums.pixels);
    figures.displaced_difference = double(sums.displaced_difference) / double(sums.pixels);
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // Zero sums are settled before the logarithm: both 0 give 0 dB, only the displaced sum 0 gives
    // +infinity, only the plain sum 0 gives -infinity.
    if (sums.displaced_difference == 0)
        figures.gain_db = sums.frame_difference == 0 ? 0.0 : infinity;
    else if (sums.frame_difference == 0)
        figures.gain_db = -infinity;
    else
        figures.gain_db = 10.0 * std::log10(double(sums.frame_difference) / double(sums.displaced_difference));
    return figures;
}

std::string motion_figures_columns(const MotionFigures& figures) {
    char text[96];
    std::snprintf(text, sizeof text, "%.3f %.3f %.2f", figures.frame_difference, figures.displaced_difference,
                  figures.gain_db);
    return text;
}

std::string motion_readout(const MotionFigures& figures) {
    char text[112];
    std::snprintf(text, sizeof text, "MSE  FD %.3f   DFD %.3f   Gain %.2f dB", figures.frame_difference,
                  figures.displaced_difference, figures.gain_db);
    return text;
}
