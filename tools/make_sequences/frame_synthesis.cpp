/*
 * Blends grey pixels at fractional positions and supplies seeded noise, one draw per call of next,
 * so the order of calls decides which pixel gets which noise.
 */
#include "frame_synthesis.h"

#include <algorithm>
#include <cmath>

double pixel(const GreyPicture& picture, int x, int y) {
    x = std::clamp(x, 0, picture.size.columns - 1);
    y = std::clamp(y, 0, picture.size.rows - 1);
    return picture.pixels[std::size_t(y) * std::size_t(picture.size.columns) + std::size_t(x)];
}

double sample(const GreyPicture& picture, double u, double v) {
    const double px = u - 0.5, py = v - 0.5;
    // floor rather than truncation keeps the weights within 0..1 left of the first centre: u = 0.2
    // gives px = -0.3, left = -1 and fx = 0.7, and pixel clamps column -1 to 0.
    const double left = std::floor(px), top = std::floor(py);
    const double fx = px - left, fy = py - top;
    const int x = int(left), y = int(top);
    const double upper = (1 - fx) * pixel(picture, x, y) + fx * pixel(picture, x + 1, y);
    const double lower = (1 - fx) * pixel(picture, x, y + 1) + fx * pixel(picture, x + 1, y + 1);
    return (1 - fy) * upper + fy * lower;
}

Turn small_turn(double a) {
    const double a2 = a * a;
    // Nested series terms: cos runs to a^6/720, sin to a^7/5040.
    return {1 - a2 / 2 * (1 - a2 / 12 * (1 - a2 / 30)), a * (1 - a2 / 6 * (1 - a2 / 20 * (1 - a2 / 42)))};
}

FrameNoise::FrameNoise(std::uint16_t seed, double amplitude) : amplitude_(amplitude) { random_.seed(seed); }

double FrameNoise::next() { return amplitude_ * ((random_.draw() - 16383.5) / 16384.0); }

std::uint8_t to_grey(double value) { return std::uint8_t(std::clamp(std::floor(value + 0.5), 0.0, 255.0)); }
