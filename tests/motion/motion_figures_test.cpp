// The figures of motion compensation on steps worked out by hand.
#include "motion_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

MotionSums sums_of(const Bytes& earlier, const Bytes& prediction, const Bytes& later) {
    return motion_step_sums(earlier, prediction, later);
}

// Step a: differences -2 0 3 0 (FD 13 / 4), prediction errors 0 1 0 -2
// (DFD 5 / 4). Step b: the prediction is exact. The run adds the sums, so its
// gain is 10 log10(213 / 5), not a mean of the steps' gains (one of them is
// infinite).
TEST(MotionFigures, StepsAndTheirRun) {
    const MotionSums a = sums_of({10, 20, 30, 40}, {12, 21, 27, 38}, {12, 20, 27, 40});
    const MotionSums b = sums_of({50, 50, 50, 50}, {60, 40, 50, 50}, {60, 40, 50, 50});
    EXPECT_EQ(a.frame_difference, 13u);
    EXPECT_EQ(a.displaced_difference, 5u);
    EXPECT_EQ(a.pixels, 4u);
    const MotionFigures step = motion_figures(a);
    EXPECT_EQ(step.frame_difference, 3.25);
    EXPECT_EQ(step.displaced_difference, 1.25);
    EXPECT_NEAR(step.gain_db, 4.149733, 1e-6);
    EXPECT_EQ(motion_figures_columns(step), "3.250 1.250 4.15");
    EXPECT_EQ(motion_figures_columns(motion_figures(b)), "50.000 0.000 inf");

    MotionSums run = a;
    run += b;
    const MotionFigures figures = motion_figures(run);
    EXPECT_EQ(figures.frame_difference, 26.625);
    EXPECT_EQ(figures.displaced_difference, 0.625);
    EXPECT_NEAR(figures.gain_db, 16.294096, 1e-6);
    EXPECT_EQ(motion_figures_columns(figures), "26.625 0.625 16.29");
    EXPECT_EQ(motion_readout(figures), "MSE  FD 26.625   DFD 0.625   Gain 16.29 dB");
}

TEST(MotionFigures, GainAtTheEdges) {
    struct Case {
        const char* name;
        Bytes earlier, prediction, later;
        const char* columns;
    };
    const Case cases[] = {
        {"nothing moved, nothing to gain", {7, 7}, {7, 7}, {7, 7}, "0.000 0.000 0.00"},
        {"a still frame predicted worse than by itself", {7, 7}, {9, 5}, {7, 7}, "0.000 4.000 -inf"},
        {"full swings of grey", {0, 255}, {255, 255}, {255, 0}, "65025.000 32512.500 3.01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(motion_figures_columns(motion_figures(sums_of(c.earlier, c.prediction, c.later))), c.columns) << c.name;
    const MotionFigures none = motion_figures(MotionSums{});
    EXPECT_EQ(none.frame_difference, 0.0);
    EXPECT_EQ(none.gain_db, 0.0);
}

}  // namespace
