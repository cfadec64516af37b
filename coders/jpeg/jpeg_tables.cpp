/*
 * Turns a quality into a percentage and scales the luminance table by it.
 */
#include "jpeg_tables.h"

#include <algorithm>

int jpeg_quality_scale(int quality) { return quality < 50 ? 5000 / quality : 200 - 2 * quality; }

std::array<std::uint8_t, 64> jpeg_scaled_table(int quality) {
    const int scale = jpeg_quality_scale(quality);
    std::array<std::uint8_t, 64> table{};
    // At quality 100 the scale is 0, so the clamp raises each entry to 1.
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = std::uint8_t(std::clamp((jpeg_luminance_table[i] * scale + 50) / 100, 1, 255));
    return table;
}
