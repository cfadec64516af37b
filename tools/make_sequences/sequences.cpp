#include "sequences.h"

#include <algorithm>
#include <cmath>

#include "resample.h"

namespace {

constexpr double noise_amplitude = 2.0;

GreyPicture scaled(const GreyPicture& still, CropRect crop, ImageSize size) {
    return {size, resample_area(still, crop, size)};
}

}  // namespace

std::vector<Frame> trevor_frames(const Stills& stills) {
    // A 300 x 300 portrait at 1.2 source pixels per pixel; frame f shows it
    // around the centre (cx, cy), at zoom 1 - 0.005 f, turned by 0.004 f rad.
    const GreyPicture portrait = scaled(stills.astronaut, {36, 0, 360, 360}, {300, 300});
    constexpr double cx[frame_count] = {150, 148.7, 147.1, 145.4, 144.0, 143.0, 142.5, 142.6, 143.2, 144.1};
    constexpr double cy[frame_count] = {146, 145.6, 145.1, 144.7, 144.5, 144.5, 144.7, 145.1, 145.6, 146.2};
    FrameNoise noise(1, noise_amplitude);
    std::vector<Frame> frames;
    for (int f = 0; f < frame_count; ++f) {
        const double zoom = 1 - 0.005 * f;
        const Turn turn = small_turn(0.004 * f);
        frames.push_back(render_frame(
            [&](double u, double v) {
                const double a = u - 128, b = v - 128;
                return sample(portrait, cx[f] + zoom * (turn.cos * a - turn.sin * b),
                              cy[f] + zoom * (turn.sin * a + turn.cos * b));
            },
            noise));
    }
    return frames;
}

std::vector<Frame> miss_frames(const Stills& stills) {
    // The whole photograph at half size. Inside an ellipse around the head
    // and the camera, which moves with them, the picture is shifted by
    // (ox, oy); a ramp of three or four pixels blends it into the still rest.
    const GreyPicture scene = scaled(stills.camera, {0, 0, 512, 512}, {256, 256});
    constexpr double ox[frame_count] = {0, 0.5, 1.1, 1.8, 2.3, 2.5, 2.2, 1.6, 0.9, 0.3};
    constexpr double oy[frame_count] = {0, 0.3, 0.5, 0.6, 0.4, 0.0, -0.4, -0.7, -0.8, -0.6};
    constexpr double centre_x = 120, centre_y = 68, half_width = 46, half_height = 36;
    FrameNoise noise(2, noise_amplitude);
    std::vector<Frame> frames;
    for (int f = 0; f < frame_count; ++f)
        frames.push_back(render_frame(
            [&](double u, double v) {
                const double still = pixel(scene, int(u), int(v));
                const double ex = (u - centre_x - ox[f]) / half_width, ey = (v - centre_y - oy[f]) / half_height;
                const double inside = std::clamp((1 - std::sqrt(ex * ex + ey * ey)) * 12, 0.0, 1.0);
                if (inside == 0) return still;
                return still + inside * (sample(scene, u - ox[f], v - oy[f]) - still);
            },
            noise));
    return frames;
}

std::vector<Frame> car_frames(const Stills& stills) {
    // The coffee picture at 2.5 source pixels per pixel; a disc of radius 54
    // around the cup travels with its centre at
    // (60 + 5.6 f + 0.075 f^2, 122 + 0.7 f) over the wall at full size.
    const GreyPicture wall = scaled(stills.brick, {96, 96, 256, 256}, {256, 256});
    const GreyPicture coffee = scaled(stills.coffee, {0, 0, 600, 400}, {240, 160});
    constexpr double cup_x = 116, cup_y = 60, radius = 54;
    FrameNoise noise(3, noise_amplitude);
    std::vector<Frame> frames;
    for (int f = 0; f < frame_count; ++f) {
        const double px = 60 + 5.6 * f + 0.075 * f * f, py = 122 + 0.7 * f;
        frames.push_back(render_frame(
            [&](double u, double v) {
                const double background = pixel(wall, int(u), int(v));
                const double du = u - px, dv = v - py;
                const double inside = std::clamp((radius - std::sqrt(du * du + dv * dv)) / 1.5 + 0.5, 0.0, 1.0);
                if (inside == 0) return background;
                return background + inside * (sample(coffee, cup_x + du, cup_y + dv) - background);
            },
            noise));
    }
    return frames;
}

std::vector<Frame> split_frames(const Stills& stills) {
    // The cat at 1.128 source pixels per pixel, seen through a window from
    // (72, 5); its halves meet at x = 128 in frame 0, and in frame f the left
    // half has moved by (-2.3 f, 0.3 f), the right half by (3.4 f, -0.45 f).
    // Edge pixels are shared by their coverage; the gap shows still grass.
    const GreyPicture cat = scaled(stills.chelsea, {0, 0, 450, 300}, {399, 266});
    const GreyPicture grass = scaled(stills.grass, {128, 128, 256, 256}, {256, 256});
    constexpr double window_x = 72, window_y = 5, middle = 128;
    FrameNoise noise(4, noise_amplitude);
    std::vector<Frame> frames;
    for (int f = 0; f < frame_count; ++f) {
        const double left_x = -2.3 * f, left_y = 0.3 * f, right_x = 3.4 * f, right_y = -0.45 * f;
        frames.push_back(render_frame(
            [&](double u, double v) {
                const double x = std::floor(u);
                const double gap = pixel(grass, int(u), int(v));
                const double left = std::clamp(middle + left_x - x, 0.0, 1.0);
                const double right = std::clamp(x + 1 - (middle + right_x), 0.0, 1.0);
                double value = gap;
                if (left > 0) value += left * (sample(cat, u - left_x + window_x, v - left_y + window_y) - gap);
                if (right > 0) value += right * (sample(cat, u - right_x + window_x, v - right_y + window_y) - gap);
                return value;
            },
            noise));
    }
    return frames;
}
