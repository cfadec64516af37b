// How much of a sequence motion compensation leaves to send: for each step
// (frame k to frame k + 1) the mean squared frame difference F_k - F_k+1, the
// mean squared displaced frame difference P - F_k+1 (P the prediction), both
// unclipped, and the prediction gain 10 log10(FD / DFD) in dB. A run's figures
// are those of all its steps' pixels together.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// The sums the figures come from, exact in integers; steps add up.
struct MotionSums {
    std::uint64_t frame_difference = 0;      // sum of (F_k - F_k+1)^2
    std::uint64_t displaced_difference = 0;  // sum of (P - F_k+1)^2
    std::uint64_t pixels = 0;

    MotionSums& operator+=(const MotionSums& other);
};

// The sums of one step; the three images have one size.
MotionSums motion_step_sums(std::span<const std::uint8_t> earlier, std::span<const std::uint8_t> prediction,
                            std::span<const std::uint8_t> later);

struct MotionFigures {
    double frame_difference = 0.0;      // mean squared frame difference (FD)
    double displaced_difference = 0.0;  // mean squared displaced frame difference (DFD)
    // 10 log10(FD / DFD): infinity when only the DFD is 0, minus infinity when
    // only the FD is, and 0 when both are (nothing moved, nothing to gain).
    double gain_db = 0.0;
};

MotionFigures motion_figures(const MotionSums& sums);

// "123.456 12.345 10.01" (FD, DFD, gain; "inf" or "-inf" for an infinite
// gain): the columns tovtool motion prints.
std::string motion_figures_columns(const MotionFigures& figures);

// The motion demo's read-out after a run, the same figures:
// "MSE  FD 123.456   DFD 12.345   Gain 10.01 dB".
std::string motion_readout(const MotionFigures& figures);
