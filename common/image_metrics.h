// Figures of quality for a coded image against its original.
#pragma once

#include <cstdint>
#include <span>

// Mean squared error of two images of the same size.
double mean_squared_error(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

// Peak signal-to-noise ratio in dB, 10 log10(255^2 / MSE); infinity when the
// images are equal.
double psnr_db(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

// The empirical entropy of the byte values, in bits per value.
double entropy_bits(std::span<const std::uint8_t> values);
