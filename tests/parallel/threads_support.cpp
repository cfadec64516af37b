/*
 * Builds a repeatable test picture from smooth waves plus noise stepped once per pixel in row
 * order, so equal size and seed give equal pixels; shade and noise together stay within 30 to 225.
 */
#include "threads_support.h"

#include <algorithm>
#include <cmath>

std::vector<std::uint8_t> textured_picture(PictureSize size, std::uint32_t seed) {
    std::vector<std::uint8_t> pixels(std::size_t(size.columns) * std::size_t(size.rows));
    std::uint32_t state = seed;
    for (int y = 0; y < size.rows; ++y)
        for (int x = 0; x < size.columns; ++x) {
            state = state * 1664525u + 1013904223u;
            const double shade = 128.0 + 90.0 * std::sin(x * 0.05) * std::cos(y * 0.07);
            const int noise = int(state >> 28) - 8;
            pixels[std::size_t(y) * std::size_t(size.columns) + std::size_t(x)] =
                std::uint8_t(std::clamp(int(shade) + noise, 0, 255));
        }
    return pixels;
}
