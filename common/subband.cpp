#include "subband.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "error_image.h"
#include "image_metrics.h"
#include "subband_kernels.h"

using namespace subband_detail;

namespace {

// Adjacent columns lifted together: whole cache lines per row of a strip,
// and a strip of a tall image still fits the second-level cache.
constexpr std::size_t strip_width = 32;

template <class T>
using Transform = void (*)(const Kernels&, T*, int, std::size_t);

// The coefficients, C x R row-major, and the scratch a level's passes share.
template <class T>
struct Plane {
    T* values;
    std::size_t stride;
    std::vector<T>& work;
};

// Where sample r of a split signal of n lies: the evens first, then the odds.
inline std::size_t split_place(int r, int n) {
    return r % 2 == 0 ? std::size_t(r / 2) : std::size_t((n + 1) / 2 + r / 2);
}

template <class T>
void forward_rows(const Kernels& k, Plane<T> p, int w, int h, Transform<T> forward) {
    if (w < 2) return;
    for (int y = 0; y < h; ++y) {
        T* row = p.values + std::size_t(y) * p.stride;
        for (int x = 0; x < w; ++x) p.work[split_place(x, w)] = row[x];
        forward(k, p.work.data(), w, 1);
        std::memcpy(row, p.work.data(), std::size_t(w) * sizeof(T));
    }
}

template <class T>
void inverse_rows(const Kernels& k, Plane<T> p, int w, int h, Transform<T> inverse) {
    if (w < 2) return;
    for (int y = 0; y < h; ++y) {
        T* row = p.values + std::size_t(y) * p.stride;
        inverse(k, row, w, 1);
        for (int x = 0; x < w; ++x) p.work[std::size_t(x)] = row[split_place(x, w)];
        std::memcpy(row, p.work.data(), std::size_t(w) * sizeof(T));
    }
}

template <class T>
void forward_columns(const Kernels& k, Plane<T> p, int w, int h, Transform<T> forward) {
    if (h < 2) return;
    for (int x0 = 0; x0 < w; x0 += int(strip_width)) {
        const std::size_t lanes = std::min(strip_width, std::size_t(w - x0)), bytes = lanes * sizeof(T);
        for (int r = 0; r < h; ++r)
            std::memcpy(p.work.data() + split_place(r, h) * lanes, p.values + std::size_t(r) * p.stride + std::size_t(x0), bytes);
        forward(k, p.work.data(), h, lanes);
        for (int r = 0; r < h; ++r)
            std::memcpy(p.values + std::size_t(r) * p.stride + std::size_t(x0), p.work.data() + std::size_t(r) * lanes, bytes);
    }
}

template <class T>
void inverse_columns(const Kernels& k, Plane<T> p, int w, int h, Transform<T> inverse) {
    if (h < 2) return;
    for (int x0 = 0; x0 < w; x0 += int(strip_width)) {
        const std::size_t lanes = std::min(strip_width, std::size_t(w - x0)), bytes = lanes * sizeof(T);
        for (int r = 0; r < h; ++r)
            std::memcpy(p.work.data() + std::size_t(r) * lanes, p.values + std::size_t(r) * p.stride + std::size_t(x0), bytes);
        inverse(k, p.work.data(), h, lanes);
        for (int r = 0; r < h; ++r)
            std::memcpy(p.values + std::size_t(r) * p.stride + std::size_t(x0), p.work.data() + split_place(r, h) * lanes, bytes);
    }
}

struct Size {
    int w, h;
};

// Level l's region (l from 1) is sizes[l - 1].
std::vector<Size> level_sizes(int columns, int rows, int levels) {
    std::vector<Size> sizes;
    for (int l = 0; l < levels; ++l) {
        sizes.push_back({columns, rows});
        columns = (columns + 1) / 2;
        rows = (rows + 1) / 2;
    }
    return sizes;
}

template <class T>
void analyse(T* values, int columns, int rows, int levels, Transform<T> forward) {
    const Kernels& k = kernels();
    std::vector<T> work(std::max(std::size_t(columns), std::size_t(rows) * strip_width));
    const Plane<T> p{values, std::size_t(columns), work};
    for (const Size s : level_sizes(columns, rows, levels)) {
        forward_rows(k, p, s.w, s.h, forward);
        forward_columns(k, p, s.w, s.h, forward);
    }
}

template <class T>
void synthesise(T* values, int columns, int rows, int levels, Transform<T> inverse) {
    const Kernels& k = kernels();
    std::vector<T> work(std::max(std::size_t(columns), std::size_t(rows) * strip_width));
    const Plane<T> p{values, std::size_t(columns), work};
    const std::vector<Size> sizes = level_sizes(columns, rows, levels);
    for (auto s = sizes.rbegin(); s != sizes.rend(); ++s) {
        inverse_columns(k, p, s->w, s->h, inverse);
        inverse_rows(k, p, s->w, s->h, inverse);
    }
}

// The bands' places in the rate's order.
std::vector<SubbandBand> band_places(int columns, int rows, int levels) {
    std::vector<SubbandBand> bands;
    int w = columns, h = rows;
    for (int l = 1; l <= levels; ++l) {
        const int lw = (w + 1) / 2, lh = (h + 1) / 2;
        bands.push_back({l, SubbandOrientation::HL, lw, 0, w - lw, lh});
        bands.push_back({l, SubbandOrientation::LH, 0, lh, lw, h - lh});
        bands.push_back({l, SubbandOrientation::HH, lw, lh, w - lw, h - lh});
        w = lw;
        h = lh;
    }
    bands.push_back({levels, SubbandOrientation::LL, 0, 0, w, h});
    return bands;
}

std::uint8_t clamp8_rounded(double v) { return std::uint8_t(std::clamp(std::round(v), 0.0, 255.0)); }

// Quantises one band in place (c becomes q step), draws it into the band
// picture and returns its sum of c² before quantising; the band's entropy
// goes into its figures.
template <class T>
double quantise_band(T* values, std::size_t stride, SubbandBand& band, int step, bool zeroed,
                     std::uint8_t* picture, std::vector<std::uint64_t>& counts) {
    const double gain = band.orientation == SubbandOrientation::LL ? 1.0 : 4.0;
    const double delta = double(step);
    double energy = 0.0;
    long long low = 0, high = 0;
    for (int y = 0; y < band.rows; ++y) {
        const std::size_t at = std::size_t(band.y + y) * stride + std::size_t(band.x);
        T* c = values + at;
        std::uint8_t* shade = picture + at;
        for (int x = 0; x < band.columns; ++x) {
            const double v = double(c[x]);
            energy += v * v;
            const double q = zeroed ? 0.0 : std::round(v / delta);
            const T restored = T(q) * T(step);
            c[x] = restored;
            shade[x] = clamp8_rounded(gain * double(restored) + 128.0);
            low = std::min(low, (long long)q);
            high = std::max(high, (long long)q);
        }
    }
    band.entropy = 0.0;
    if (zeroed || band.columns == 0 || band.rows == 0) return energy;
    counts.assign(std::size_t(high - low + 1), 0);
    for (int y = 0; y < band.rows; ++y) {
        const T* c = values + std::size_t(band.y + y) * stride + std::size_t(band.x);
        for (int x = 0; x < band.columns; ++x) ++counts[std::size_t((long long)(c[x] / T(step)) - low)];
    }
    band.entropy = entropy_of_counts(counts, std::uint64_t(band.columns) * std::uint64_t(band.rows));
    return energy;
}

template <class T>
void code_plane(std::span<const std::uint8_t> image, int columns, int rows, const SubbandParameters& p,
                Transform<T> forward, Transform<T> inverse, SubbandResults& results) {
    std::vector<T> values(image.size());
    for (std::size_t i = 0; i < image.size(); ++i) values[i] = T(int(image[i]) - 128);
    analyse(values.data(), columns, rows, p.levels, forward);

    results.bands.resize(image.size());
    results.band_figures = band_places(columns, rows, p.levels);
    std::vector<double> energies;
    std::vector<std::uint64_t> counts;
    double total = 0.0, bits = 0.0;
    for (SubbandBand& band : results.band_figures) {
        const bool zeroed = band.orientation != SubbandOrientation::LL && band.level <= p.zeroed;
        energies.push_back(quantise_band(values.data(), std::size_t(columns), band, p.step, zeroed,
                                         results.bands.data(), counts));
        total += energies.back();
        bits += double(band.columns) * double(band.rows) * band.entropy;
    }
    for (std::size_t b = 0; b < energies.size(); ++b)
        results.band_figures[b].energy_share = total > 0.0 ? energies[b] / total : 0.0;
    results.bits_per_pixel = bits / (double(columns) * double(rows));

    synthesise(values.data(), columns, rows, p.levels, inverse);
    results.decoded.resize(image.size());
    for (std::size_t i = 0; i < image.size(); ++i) {
        if constexpr (std::is_integral_v<T>)
            results.decoded[i] = std::uint8_t(std::clamp(values[i] + 128, 0, 255));
        else
            results.decoded[i] = clamp8_rounded(values[i] + 128.0);
    }
}

}  // namespace

Result<void> check_subband_parameters(const SubbandParameters& p) {
    if (p.filter != SubbandFilter::integer_53 && p.filter != SubbandFilter::irreversible_97)
        return Failure{"the filter bank must be 5/3 or 9/7"};
    if (p.levels < 1 || p.levels > 5) return Failure{"the levels must be 1..5"};
    bool power = false;
    for (int s = 1; s <= 64; s *= 2) power = power || p.step == s;
    if (!power) return Failure{"the quantiser step must be a power of two, 1..64"};
    if (p.zeroed < 0 || p.zeroed > p.levels) return Failure{"the zeroed finest levels must be 0.." + std::to_string(p.levels)};
    return {};
}

Result<SubbandResults> subband_code(std::span<const std::uint8_t> image, int columns, int rows,
                                    const SubbandParameters& p) {
    if (auto checked = check_subband_parameters(p); !checked) return checked.failure();
    if (columns < 1 || rows < 1 || columns > 32767 || rows > 32767 ||
        image.size() != std::size_t(columns) * std::size_t(rows))
        return Failure{"the image is not columns x rows"};
    try {
        SubbandResults results;
        if (p.filter == SubbandFilter::integer_53)
            code_plane<std::int32_t>(image, columns, rows, p, forward_53, inverse_53, results);
        else
            code_plane<double>(image, columns, rows, p, forward_97, inverse_97, results);
        results.error.resize(image.size());
        write_error_image(image, results.decoded, results.error);
        return results;
    } catch (const std::bad_alloc&) {
        return Failure{"not enough memory for the coder"};
    }
}
