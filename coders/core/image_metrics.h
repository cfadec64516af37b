// Figures of quality for a coded image against its original.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// Mean squared error of two images of the same size.
double mean_squared_error(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

// Peak signal-to-noise ratio in dB, 10 log10(255^2 / MSE); infinity when the
// images are equal.
double psnr_db(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

// The empirical entropy of the byte values, in bits per value.
double entropy_bits(std::span<const std::uint8_t> values);

// The entropy of `total` values given by how often each occurs, the counts
// listed in ascending order of value (zero counts allowed):
// H = - sum (n_v / n) log2(n_v / n), the terms in that order, each subtracted
// from 0 (a single value gives 0, never -0); 0 when there are no values.
double entropy_of_counts(std::span<const std::uint64_t> counts, std::uint64_t total);

using Histogram = std::array<std::uint64_t, 256>;

Histogram histogram(std::span<const std::uint8_t> values);

// Figures of one image's grey values.
struct ImageStatistics {
    double mean = 0.0;
    double standard_deviation = 0.0;  // of the population (divided by the count)
    int minimum = 0;
    int maximum = 0;
    double entropy = 0.0;  // bits per pixel
};

ImageStatistics image_statistics(std::span<const std::uint8_t> values);

// Two images of the same size against each other.
struct ImageComparison {
    double mse = 0.0;
    double psnr = 0.0;  // dB; infinity for equal images
    int max_difference = 0;
    std::size_t differing = 0;  // pixels that differ
};

ImageComparison compare_images(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

// "PSNR 28.64 dB", or "PSNR inf dB" for equal images: the figure as the
// programs print it, with two decimals.
std::string format_psnr(double psnr);

// The demos' read-out after a run: "MSE 12.34   PSNR 28.64 dB", followed by
// "   3.00 bits/pixel" when the bits sent per pixel are known.
std::string quality_line(const ImageComparison& comparison, std::optional<double> bits_per_pixel = std::nullopt);
