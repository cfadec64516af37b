#include "motion_figures.h"

#include "parallel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

MotionSums& MotionSums::operator+=(const MotionSums& other) {
    frame_difference += other.frame_difference;
    displaced_difference += other.displaced_difference;
    pixels += other.pixels;
    return *this;
}

namespace {

// A square is at most 255^2, so 2^16 of them fit 32 bits: each run of that
// many pixels is summed in 32-bit lanes the compiler can vectorise, then
// added to the 64-bit total. Integer sums, exact in any order.
MotionSums sums_of(const std::uint8_t* earlier, const std::uint8_t* prediction, const std::uint8_t* later,
                   std::size_t count) {
    constexpr std::size_t run = std::size_t(1) << 16;
    MotionSums sums;
    for (std::size_t begin = 0; begin < count; begin += run) {
        const std::size_t end = std::min(count, begin + run);
        std::uint32_t plain_sum = 0, displaced_sum = 0;
        for (std::size_t i = begin; i < end; ++i) {
            const int plain = int(earlier[i]) - int(later[i]), displaced = int(prediction[i]) - int(later[i]);
            plain_sum += std::uint32_t(plain * plain);
            displaced_sum += std::uint32_t(displaced * displaced);
        }
        sums.frame_difference += plain_sum;
        sums.displaced_difference += displaced_sum;
    }
    sums.pixels = count;
    return sums;
}

}  // namespace

// Pieces of 2^17 pixels (a 256 x 256 frame is one, summed in the caller),
// each summed on its own; integer sums, so adding the pieces' sums gives
// the same figures as one pass.
MotionSums motion_step_sums(std::span<const std::uint8_t> earlier, std::span<const std::uint8_t> prediction,
                            std::span<const std::uint8_t> later) {
    constexpr std::size_t piece = std::size_t(1) << 17;
    std::vector<MotionSums> pieces((later.size() + piece - 1) / piece);
    parallel_ranges(later.size(), piece, [&](std::size_t begin, std::size_t end) {
        pieces[begin / piece] = sums_of(earlier.data() + begin, prediction.data() + begin, later.data() + begin, end - begin);
    });
    MotionSums sums;
    for (const MotionSums& part : pieces) sums += part;
    return sums;
}

MotionFigures motion_figures(const MotionSums& sums) {
    MotionFigures figures;
    if (sums.pixels == 0) return figures;
    figures.frame_difference = double(sums.frame_difference) / double(sums.pixels);
    figures.displaced_difference = double(sums.displaced_difference) / double(sums.pixels);
    constexpr double infinity = std::numeric_limits<double>::infinity();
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
