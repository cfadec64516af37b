// The error image of a coded picture, as the PCM and subsampling demos show
// it beside the result: each pixel e = 5 (result - input) + 128 in whole
// numbers, clamped to 0..255. No error is mid-grey; an error of +26 or more is
// white and one of -26 or less black, so the errors from -25 to +25 are told
// apart.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

inline constexpr int error_image_gain = 5;
inline constexpr int error_image_offset = 128;

// What follows the image's label in the caption of its error image's viewer
// ("~" is a blank there); the factor is error_image_gain.
inline constexpr std::string_view error_image_caption = ";~Error~[*5]";

constexpr std::uint8_t error_grey(std::uint8_t input, std::uint8_t result) {
    const int difference = int(result) - int(input);
    return std::uint8_t(std::clamp(error_image_gain * difference + error_image_offset, 0, 255));
}

// `error` receives the error image of `result` against `input`, pixel by
// pixel; all three hold the same number of pixels.
void write_error_image(std::span<const std::uint8_t> input, std::span<const std::uint8_t> result,
                       std::span<std::uint8_t> error);
