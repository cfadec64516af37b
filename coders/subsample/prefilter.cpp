/*
 * Designs a symmetric windowed-sinc low-pass filter, storing one side and the centre tap, and
 * evaluates such a filter's gain at a given frequency.
 */
#include "prefilter.h"

#include <cmath>

namespace {

constexpr double two_pi = 6.283185307179586;
constexpr double pi = 3.141592653589793;

double window_weight(PrefilterWindow window, int i, int taps) {
    switch (window) {
        case PrefilterWindow::rectangular: return 1.0;
        case PrefilterWindow::triangular: return double(i);  // the outermost taps get 0
        case PrefilterWindow::hamming: return 0.54 - 0.46 * std::cos(double(i) * two_pi / double(taps - 1));
    }
    return 1.0;
}

}  // namespace

std::vector<double> design_prefilter(int taps, double cut_off, PrefilterWindow window) {
    const int half = taps / 2;
    std::vector<double> h(std::size_t(half) + 1);
    // The sinc's limit at distance 0, where the loop's formula would divide by zero.
    h[std::size_t(half)] = window_weight(window, half, taps) * 2.0 * cut_off;
    double sum = h[std::size_t(half)];
    for (int i = 0; i < half; ++i) {
        const int k = i - half;
        h[std::size_t(i)] = std::sin(double(k) * two_pi * cut_off) * window_weight(window, i, taps) / (double(k) * pi);
        // A stored side tap stands for two, so it counts twice; dividing by this sum makes the
        // gain at frequency 0 equal to 1.
        sum = sum + 2.0 * h[std::size_t(i)];
    }
    for (double& tap : h) tap /= sum;
    return h;
}

double prefilter_response(const std::vector<double>& h, double frequency) {
    const int half = int(h.size()) - 1;
    double gain = h[std::size_t(half)];
    for (int i = 0; i < half; ++i) gain += 2.0 * h[std::size_t(i)] * std::cos(two_pi * frequency * double(half - i));
    return gain;
}
