// Reading curves between their points: a quality at a rate, a curve's mean
// quality over a range of rates, and the better of two curves.
#include <algorithm>
#include <cmath>
#include <vector>

#include "rd_curves.h"

std::optional<double> rd_quality_of(const RdPoint& point, RdQuality quality) {
    if (quality == RdQuality::ssim) return point.ssim;
    return point.psnr;
}

namespace {

struct Known {
    double log_rate, quality;
};

// The curve's points with a finite rate above 0 and a finite figure, by rate;
// of equal rates the better figure.
std::vector<Known> known_points(const RdCurve& curve, RdQuality quality) {
    std::vector<Known> known;
    for (const RdPoint& point : curve.points) {
        const std::optional<double> figure = rd_quality_of(point, quality);
        if (!figure || !std::isfinite(*figure) || !(point.bits_per_pixel > 0.0) || !std::isfinite(point.bits_per_pixel))
            continue;
        known.push_back({std::log2(point.bits_per_pixel), *figure});
    }
    std::sort(known.begin(), known.end(), [](const Known& a, const Known& b) {
        return a.log_rate < b.log_rate || (a.log_rate == b.log_rate && a.quality > b.quality);
    });
    known.erase(std::unique(known.begin(), known.end(),
                            [](const Known& a, const Known& b) { return a.log_rate == b.log_rate; }),
                known.end());
    return known;
}

std::optional<double> interpolated(const std::vector<Known>& known, double log_rate) {
    if (known.empty() || log_rate < known.front().log_rate || log_rate > known.back().log_rate) return std::nullopt;
    for (std::size_t i = 1; i < known.size(); ++i)
        if (log_rate <= known[i].log_rate) {
            const Known& a = known[i - 1];
            const Known& b = known[i];
            const double t = (log_rate - a.log_rate) / (b.log_rate - a.log_rate);
            return a.quality + t * (b.quality - a.quality);
        }
    return known.front().quality;  // a single point, at its own rate
}

// The mean of 65 samples spread evenly from `from` to `to` (log2 rates).
std::optional<double> mean_over(const std::vector<Known>& known, double from, double to) {
    constexpr int samples = 65;
    double sum = 0.0;
    for (int i = 0; i < samples; ++i) {
        const double at = i == samples - 1 ? to : from + (to - from) * double(i) / double(samples - 1);
        const std::optional<double> value = interpolated(known, at);
        if (!value) return std::nullopt;
        sum += *value;
    }
    return sum / double(samples);
}

}  // namespace

std::optional<double> rd_quality_at(const RdCurve& curve, double bits_per_pixel, RdQuality quality) {
    if (!(bits_per_pixel > 0.0)) return std::nullopt;
    return interpolated(known_points(curve, quality), std::log2(bits_per_pixel));
}

std::optional<double> rd_mean_quality(const RdCurve& curve, double low, double high, RdQuality quality) {
    if (!(low > 0.0) || !(high >= low)) return std::nullopt;
    return mean_over(known_points(curve, quality), std::log2(low), std::log2(high));
}

bool rd_better_curve(const RdCurve& a, const RdCurve& b) {
    const std::vector<Known> ka = known_points(a, RdQuality::psnr), kb = known_points(b, RdQuality::psnr);
    if (ka.empty() || kb.empty()) return false;
    const double from = std::max(ka.front().log_rate, kb.front().log_rate);
    const double to = std::min(ka.back().log_rate, kb.back().log_rate);
    if (from > to) return false;
    const std::optional<double> qa = mean_over(ka, from, to), qb = mean_over(kb, from, to);
    return qa && qb && *qa > *qb;
}
