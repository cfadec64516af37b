/*
 * Measures how far two byte images differ and how one image's values spread, and formats the
 * quality figures as text. The statistics and the entropy both work from a 256-bin histogram, so
 * pixel order has no effect on them. The functions that take a pair loop over a's length alone, so
 * b must be at least as long.
 */
#include "image_metrics.h"

#include <array>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

double mean_squared_error(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    // Empty images give 0, not 0/0, so psnr_db treats them as equal.
    if (a.empty()) return 0.0;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int d = int(a[i]) - int(b[i]);
        // At most 255^2 = 65025 per pixel, summed in integers, so the total has no rounding.
        sum += std::uint64_t(d * d);
    }
    return double(sum) / double(a.size());
}

double psnr_db(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    const double mse = mean_squared_error(a, b);
    if (mse == 0.0) return std::numeric_limits<double>::infinity();
    // An MSE of 65.025 makes the ratio 1000, hence 30 dB.
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

Histogram histogram(std::span<const std::uint8_t> values) {
    Histogram counts{};
    for (std::uint8_t v : values) ++counts[v];
    return counts;
}

// total must be the sum of counts: {1, 1, 2} with total 4 gives 0.5 + 0.5 + 0.5 = 1.5 bits. Zero
// counts are skipped because 0 times log2(0) would be NaN.
double entropy_of_counts(std::span<const std::uint64_t> counts, std::uint64_t total) {
    if (total == 0) return 0.0;
    double bits = 0.0;
    const double n = double(total);
    for (std::uint64_t count : counts)
        if (count) {
            const double p = double(count) / n;
            bits -= p * std::log2(p);
        }
    return bits;
}

double entropy_bits(std::span<const std::uint8_t> values) {
    return entropy_of_counts(histogram(values), values.size());
}

ImageStatistics image_statistics(std::span<const std::uint8_t> values) {
    ImageStatistics statistics;
    if (values.empty()) return statistics;
    const Histogram counts = histogram(values);
    double sum = 0.0;
    for (int v = 0; v < 256; ++v) sum += double(v) * double(counts[std::size_t(v)]);
    statistics.mean = sum / double(values.size());
    double squares = 0.0;
    for (int v = 0; v < 256; ++v) {
        const double d = double(v) - statistics.mean;
        squares += d * d * double(counts[std::size_t(v)]);
    }
    // Divides by n, not n - 1: the values are the whole population.
    statistics.standard_deviation = std::sqrt(squares / double(values.size()));
    // Neither scan needs a bound: values is not empty here, so some bin is nonzero and stops both.
    int low = 0, high = 255;
    while (counts[std::size_t(low)] == 0) ++low;
    while (counts[std::size_t(high)] == 0) --high;
    statistics.minimum = low;
    statistics.maximum = high;
    statistics.entropy = entropy_bits(values);
    return statistics;
}

ImageComparison compare_images(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    ImageComparison comparison;
    comparison.mse = mean_squared_error(a, b);
    comparison.psnr = psnr_db(a, b);
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int d = std::abs(int(a[i]) - int(b[i]));
        if (d == 0) continue;
        ++comparison.differing;
        comparison.max_difference = std::max(comparison.max_difference, d);
    }
    return comparison;
}

std::string format_psnr(double psnr) {
    if (std::isinf(psnr)) return "PSNR inf dB";
    char text[32];
    std::snprintf(text, sizeof text, "PSNR %.2f dB", psnr);
    return text;
}

std::string quality_line(const ImageComparison& comparison, std::optional<double> bits_per_pixel) {
    char mse[32];
    std::snprintf(mse, sizeof mse, "MSE %.2f   ", comparison.mse);
    std::string line = mse + format_psnr(comparison.psnr);
    if (bits_per_pixel) {
        char bits[48];
        std::snprintf(bits, sizeof bits, "   %.2f bits/pixel", *bits_per_pixel);
        line += bits;
    }
    return line;
}
