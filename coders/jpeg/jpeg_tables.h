// JPEG's quantisation table: the luminance table of T.81 Annex K.1 scaled by
// the quality Q in 1..100 as libjpeg scales it for `cjpeg -baseline`.
#pragma once

#include <array>
#include <cstdint>

// T.81 Table K.1, the luminance quantisation table, in natural order (row v,
// column u at 8 v + u).
inline constexpr std::array<int, 64> jpeg_luminance_table = {
    16, 11, 10, 16, 24,  40,  51,  61,   //
    12, 12, 14, 19, 26,  58,  60,  55,   //
    14, 13, 16, 24, 40,  57,  69,  56,   //
    14, 17, 22, 29, 51,  87,  80,  62,   //
    18, 22, 37, 56, 68,  109, 103, 77,   //
    24, 35, 55, 64, 81,  104, 113, 92,   //
    49, 64, 78, 87, 103, 121, 120, 101,  //
    72, 92, 95, 98, 112, 100, 103, 99,
};

// The percentage S the table is scaled by: Q < 50 ? 5000 / Q : 200 - 2 Q
// (integer division). Q must lie in 1..100.
int jpeg_quality_scale(int quality);

// The scaled table t' in natural order: each entry (t S + 50) / 100 (integer
// division), limited to 1..255 so that it fits a baseline 8-bit table.
std::array<std::uint8_t, 64> jpeg_scaled_table(int quality);
