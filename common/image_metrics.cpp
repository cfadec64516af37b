#include "image_metrics.h"

#include <array>
#include <cmath>
#include <limits>

double mean_squared_error(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    if (a.empty()) return 0.0;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int d = int(a[i]) - int(b[i]);
        sum += std::uint64_t(d * d);
    }
    return double(sum) / double(a.size());
}

double psnr_db(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    const double mse = mean_squared_error(a, b);
    if (mse == 0.0) return std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

double entropy_bits(std::span<const std::uint8_t> values) {
    if (values.empty()) return 0.0;
    std::array<std::uint64_t, 256> counts{};
    for (std::uint8_t v : values) ++counts[v];
    double bits = 0.0;
    for (std::uint64_t count : counts)
        if (count) {
            const double p = double(count) / double(values.size());
            bits -= p * std::log2(p);
        }
    return bits;
}
