// What the synthetic test sequences are built from: a picture sampled between
// its pixels, a small turn without library trigonometry, camera noise from a
// fixed-seed generator, and the rounding to grey. Everything is plain double
// arithmetic in a fixed order, so the same stills give the same bytes.
//
// Positions are continuous: pixel (x, y) covers [x, x + 1) x [y, y + 1), so
// its centre is (x + 0.5, y + 0.5).
#pragma once

#include <cstdint>
#include <vector>

#include "picture_io.h"
#include "random_source.h"

inline constexpr int frame_side = 256;
inline constexpr int frame_count = 10;

using Frame = std::vector<std::uint8_t>;  // frame_side x frame_side bytes, row after row

// Bilinear interpolation between the pixel centres around (u, v); positions
// beyond the outer centres take the edge pixels.
double sample(const GreyPicture& picture, double u, double v);

// The value of pixel (x, y) itself.
double pixel(const GreyPicture& picture, int x, int y);

// cos and sin of an angle of at most 0.1 radians, from their power series
// (exact to well below the rounding of a grey value).
struct Turn {
    double cos = 1;
    double sin = 0;
};
Turn small_turn(double radians);

// Independent noise for every pixel, uniform in (-amplitude, amplitude).
class FrameNoise {
public:
    FrameNoise(std::uint16_t seed, double amplitude);
    double next();

private:
    RandomSource random_;
    double amplitude_;
};

// Rounded to the nearest grey and clipped to 0..255.
std::uint8_t to_grey(double value);

// A frame whose pixel (x, y) is value(x + 0.5, y + 0.5) plus noise, pixels in
// row order.
template <class Value>
Frame render_frame(Value value, FrameNoise& noise) {
    Frame frame(std::size_t(frame_side) * frame_side);
    for (int y = 0; y < frame_side; ++y)
        for (int x = 0; x < frame_side; ++x)
            frame[std::size_t(y) * frame_side + x] = to_grey(value(x + 0.5, y + 0.5) + noise.next());
    return frame;
}
