/*
 * Resamples a crop of a grey picture in two passes. Each axis first gets, for every output
 * position, a list of source indices with weights; one pass then averages along the rows, the
 * other combines those rows. Values stay double until the end, so rounding happens once.
 */
#include "resample.h"

#include <algorithm>
#include <cmath>

namespace {

struct Tap {
    int index;
    double weight;
};

// For each of `count` outputs the source samples [start + i*step, start + (i+1)*step)
// it covers, weighted by overlap and normalised to sum 1.
std::vector<std::vector<Tap>> area_taps(double start, double length, int count, int limit) {
    std::vector<std::vector<Tap>> taps{std::size_t(count)};
    const double step = length / count;
    for (int i = 0; i < count; ++i) {
        const double from = start + i * step;
        const double to = from + step;
        double total = 0;
        // With start 0, length 5 and count 2, output 0 covers 0 to 2.5: samples 0, 1 and 2 overlap
        // by 1, 1 and 0.5, giving weights 0.4, 0.4 and 0.2.
        for (int s = int(std::floor(from)); s < int(std::ceil(to)); ++s) {
            const double overlap = std::min(to, s + 1.0) - std::max(from, double(s));
            if (overlap <= 0) continue;
            // A position outside the picture keeps its weight but reads the nearest edge sample,
            // so a crop may reach past the border.
            taps[i].push_back({std::clamp(s, 0, limit - 1), overlap});
            total += overlap;
        }
        for (Tap& tap : taps[i]) tap.weight /= total;
    }
    return taps;
}

}  // namespace

std::vector<std::uint8_t> resample_area(const GreyPicture& source, CropRect crop, ImageSize out) {
    const auto across = area_taps(crop.x, crop.width, out.columns, source.size.columns);
    const auto down = area_taps(crop.y, crop.height, out.rows, source.size.rows);
    // Holds every source row, even those outside the crop, so the indices in `down` address it
    // directly.
    std::vector<double> rows(std::size_t(source.size.rows) * out.columns);
    for (int y = 0; y < source.size.rows; ++y)
        for (int x = 0; x < out.columns; ++x) {
            double sum = 0;
            for (const Tap& tap : across[x])
                sum += tap.weight * source.pixels[std::size_t(y) * source.size.columns + tap.index];
            rows[std::size_t(y) * out.columns + x] = sum;
        }
    std::vector<std::uint8_t> result(out.pixels());
    for (int y = 0; y < out.rows; ++y)
        for (int x = 0; x < out.columns; ++x) {
            double sum = 0;
            for (const Tap& tap : down[y]) sum += tap.weight * rows[std::size_t(tap.index) * out.columns + x];
            result[std::size_t(y) * out.columns + x] = std::uint8_t(std::clamp(std::floor(sum + 0.5), 0.0, 255.0));
        }
    return result;
}
