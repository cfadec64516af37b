// Grey values of colour pictures brought into the system.
#pragma once

#include <cstdint>

// ITU-R BT.601 luma, rounded to the nearest grey: 0.299 R + 0.587 G + 0.114 B.
// Integer weights in thousandths keep it exact; a grey pixel keeps its value.
constexpr std::uint8_t luma_601(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return std::uint8_t((299u * red + 587u * green + 114u * blue + 500u) / 1000u);
}

// The grey a display of 128 greys (0, 2, ..., 254) shows for a grey value:
// even values exactly, an odd value as the even grey just below it.
constexpr std::uint8_t display_grey(std::uint8_t grey) { return std::uint8_t(grey & 0xFE); }
