#include "subband.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>
#include <string>
#include <type_traits>
#include <vector>

#include "error_image.h"
#include "image_metrics.h"
#include "subband_kernels.h"

using namespace subband_detail;

namespace {

// Adjacent columns lifted together, 256 bytes of each row: whole cache lines
// per row of a strip, and a strip of a tall image still fits the
// second-level cache (32 doubles or 64 int32; measured best of 8 to 64).
template <class T>
constexpr std::size_t strip_width = 256 / sizeof(T);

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

// A row in split form: the evens of get(0..w-1), then the odds.
template <class T, class Get>
void split_row(T* work, int w, const Get& get) {
    T* odd = work + (w + 1) / 2;
    for (int i = 0; 2 * i < w; ++i) work[i] = get(2 * i);
    for (int i = 0; 2 * i + 1 < w; ++i) odd[i] = get(2 * i + 1);
}

// The output pixels, clamp8(round(c + 128)).
inline void output_pixels(const Kernels& k, const double* c, int count, std::uint8_t* pixels) {
    k.decode_97(c, std::size_t(count), pixels);
}
inline void output_pixels(const Kernels&, const std::int32_t* c, int count, std::uint8_t* pixels) {
    for (int x = 0; x < count; ++x) pixels[x] = std::uint8_t(std::clamp(c[x] + 128, 0, 255));
}

// The first level's rows read the picture itself (centred on 0 as they are
// split), the last inverse's rows write the output pixels: no pass of its
// own over the plane for either.
template <class T>
void forward_rows(const Kernels& k, Plane<T> p, int w, int h, Transform<T> forward,
                  const std::uint8_t* picture = nullptr) {
    for (int y = 0; y < h; ++y) {
        T* row = p.values + std::size_t(y) * p.stride;
        if (picture != nullptr) {
            const std::uint8_t* in = picture + std::size_t(y) * p.stride;
            if (w < 2) {
                row[0] = T(int(in[0]) - 128);
                continue;
            }
            split_row(p.work.data(), w, [in](int x) { return T(int(in[x]) - 128); });
        } else {
            if (w < 2) return;
            split_row(p.work.data(), w, [row](int x) { return row[x]; });
        }
        forward(k, p.work.data(), w, 1);
        std::memcpy(row, p.work.data(), std::size_t(w) * sizeof(T));
    }
}

template <class T>
void inverse_rows(const Kernels& k, Plane<T> p, int w, int h, Transform<T> inverse, std::uint8_t* pixels = nullptr) {
    if (w < 2 && pixels == nullptr) return;
    for (int y = 0; y < h; ++y) {
        T* row = p.values + std::size_t(y) * p.stride;
        const T* merged = row;
        if (w >= 2) {
            inverse(k, row, w, 1);
            const T* odd = row + (w + 1) / 2;
            for (int i = 0; 2 * i < w; ++i) p.work[std::size_t(2 * i)] = row[i];
            for (int i = 0; 2 * i + 1 < w; ++i) p.work[std::size_t(2 * i + 1)] = odd[i];
            merged = p.work.data();
        }
        if (pixels != nullptr)
            output_pixels(k, merged, w, pixels + std::size_t(y) * p.stride);
        else
            std::memcpy(row, merged, std::size_t(w) * sizeof(T));
    }
}

template <class T>
void forward_columns(const Kernels& k, Plane<T> p, int w, int h, Transform<T> forward) {
    if (h < 2) return;
    for (int x0 = 0; x0 < w; x0 += int(strip_width<T>)) {
        const std::size_t lanes = std::min(strip_width<T>, std::size_t(w - x0)), bytes = lanes * sizeof(T);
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
    for (int x0 = 0; x0 < w; x0 += int(strip_width<T>)) {
        const std::size_t lanes = std::min(strip_width<T>, std::size_t(w - x0)), bytes = lanes * sizeof(T);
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
void analyse(const std::uint8_t* picture, T* values, int columns, int rows, int levels, Transform<T> forward) {
    const Kernels& k = kernels();
    std::vector<T> work(std::max(std::size_t(columns), std::size_t(rows) * strip_width<T>));
    const Plane<T> p{values, std::size_t(columns), work};
    const std::uint8_t* source = picture;  // the first level's only
    for (const Size s : level_sizes(columns, rows, levels)) {
        forward_rows(k, p, s.w, s.h, forward, source);
        source = nullptr;
        forward_columns(k, p, s.w, s.h, forward);
    }
}

template <class T>
void synthesise(T* values, int columns, int rows, int levels, Transform<T> inverse, std::uint8_t* pixels) {
    const Kernels& k = kernels();
    std::vector<T> work(std::max(std::size_t(columns), std::size_t(rows) * strip_width<T>));
    const Plane<T> p{values, std::size_t(columns), work};
    const std::vector<Size> sizes = level_sizes(columns, rows, levels);
    for (auto s = sizes.rbegin(); s != sizes.rend(); ++s) {
        inverse_columns(k, p, s->w, s->h, inverse);
        inverse_rows(k, p, s->w, s->h, inverse, s + 1 == sizes.rend() ? pixels : nullptr);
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

// One row of a band: q = round(c / step), halves away from zero. For the
// integer coefficients c / step is exact and the rounding can be done in
// integers: the step is a power of two.
void quantise_row(const Kernels& k, const double* c, int count, int step, int, std::int32_t* q) {
    k.quantise_97(c, std::size_t(count), 1.0 / double(step), q);
}
void quantise_row(const Kernels&, const std::int32_t* c, int count, int, int shift, std::int32_t* q) {
    const std::int32_t half = (1 << shift) >> 1;
    for (int x = 0; x < count; ++x) {
        const std::int32_t magnitude = (std::abs(c[x]) + half) >> shift;
        q[x] = c[x] < 0 ? -magnitude : magnitude;
    }
}

// How often each q occurs, over a range of values that widens as needed.
// Four tables, taken in turn, so that a run of equal values does not wait on
// its own last increment; the counts are added up for the entropy.
class ValueCounts {
public:
    static constexpr std::size_t ways = 4;

    void clear() {
        low_ = 0;
        width_ = 1;
        counts_.assign(ways, 0);
    }
    void add_row(const std::int32_t* q, int count) {
        if (count == 0) return;
        std::int32_t low = q[0], high = q[0];
        for (int x = 1; x < count; ++x) {
            low = std::min(low, q[x]);
            high = std::max(high, q[x]);
        }
        if (low < low_ || high >= low_ + std::int64_t(width_)) widen(low, high);
        std::uint64_t* tables[ways];
        for (std::size_t w = 0; w < ways; ++w) tables[w] = counts_.data() + w * width_ - low_;
        int x = 0;
        for (; x + int(ways) <= count; x += int(ways))
            for (std::size_t w = 0; w < ways; ++w) ++tables[w][q[x + int(w)]];
        for (; x < count; ++x) ++tables[0][q[x]];
    }
    double entropy(std::uint64_t total) const {
        std::vector<std::uint64_t> sums(width_, 0);
        for (std::size_t w = 0; w < ways; ++w)
            for (std::size_t i = 0; i < width_; ++i) sums[i] += counts_[w * width_ + i];
        return entropy_of_counts(sums, total);
    }

private:
    void widen(std::int64_t low, std::int64_t high) {
        low = std::min(low, low_);
        high = std::max(high, low_ + std::int64_t(width_) - 1);
        const std::size_t width = std::size_t(high - low + 1);
        std::vector<std::uint64_t> wider(ways * width, 0);
        for (std::size_t w = 0; w < ways; ++w)
            std::copy_n(counts_.begin() + std::ptrdiff_t(w * width_), width_,
                        wider.begin() + std::ptrdiff_t(w * width + std::size_t(low_ - low)));
        counts_ = std::move(wider);
        low_ = low;
        width_ = width;
    }
    std::int64_t low_ = 0;
    std::size_t width_ = 1;
    std::vector<std::uint64_t> counts_ = std::vector<std::uint64_t>(ways, 0);
};

// sum + c[0]² + c[1]² + ..., in that order (kept out of line, where the
// sum stays in a register).
[[gnu::noinline]] double add_squares(double sum, const double* c, int count) {
    for (int x = 0; x < count; ++x) sum += c[x] * c[x];
    return sum;
}


template <class T>
double quantise_band(const Kernels& k, T* values, std::size_t stride, SubbandBand& band, int step, bool zeroed,
                     std::uint8_t* picture, ValueCounts& counts, std::vector<std::int32_t>& q) {
    const std::int32_t gain = band.orientation == SubbandOrientation::LL ? 1 : 4;
    int shift = 0;
    while ((1 << shift) < step) ++shift;
    std::conditional_t<std::is_integral_v<T>, std::int64_t, double> energy = 0;
    counts.clear();
    q.resize(std::size_t(band.columns));
    for (int y = 0; y < band.rows; ++y) {
        const std::size_t at = std::size_t(band.y + y) * stride + std::size_t(band.x);
        T* c = values + at;
        if constexpr (!std::is_integral_v<T>) energy = add_squares(energy, c, band.columns);
        if (zeroed)
            std::fill(q.begin(), q.end(), 0);
        else
            quantise_row(k, c, band.columns, step, shift, q.data());
        counts.add_row(q.data(), band.columns);
        std::uint8_t* shade = picture + at;
        // The integer coefficients' squares are summed exactly in the loop
        // that restores them (the doubles' sum, a chain of rounded adds,
        // stays in its own loop above, where it is faster).
        for (int x = 0; x < band.columns; ++x) {
            if constexpr (std::is_integral_v<T>) energy += std::int64_t(c[x]) * c[x];
            const std::int32_t restored = q[std::size_t(x)] * step;
            c[x] = T(restored);
            shade[x] = std::uint8_t(std::clamp(gain * restored + 128, 0, 255));
        }
    }
    band.entropy = zeroed ? 0.0 : counts.entropy(std::uint64_t(band.columns) * std::uint64_t(band.rows));
    return double(energy);
}

// The coefficient plane: uninitialised (every value is written first), and
// on 2 MiB pages where the system offers them, since a large plane's first
// touch otherwise costs a page fault every 4 KiB.
template <class T>
class CoefficientPlane {
public:
    explicit CoefficientPlane(std::size_t count) {
        const std::size_t page = std::size_t(2) << 20, bytes = (count * sizeof(T) + page - 1) / page * page;
        data_ = static_cast<T*>(std::aligned_alloc(page, bytes));
        if (data_ == nullptr) throw std::bad_alloc();
        madvise(data_, bytes, MADV_HUGEPAGE);  // only advice: without it the plane is the same, in small pages
    }
    ~CoefficientPlane() { std::free(data_); }
    CoefficientPlane(const CoefficientPlane&) = delete;
    CoefficientPlane& operator=(const CoefficientPlane&) = delete;
    T* data() { return data_; }
    T& operator[](std::size_t i) { return data_[i]; }

private:
    T* data_ = nullptr;
};

template <class T>
void code_plane(std::span<const std::uint8_t> image, int columns, int rows, const SubbandParameters& p,
                Transform<T> forward, Transform<T> inverse, SubbandResults& results) {
    CoefficientPlane<T> values(image.size());
    analyse(image.data(), values.data(), columns, rows, p.levels, forward);

    results.bands.resize(image.size());
    results.band_figures = band_places(columns, rows, p.levels);
    std::vector<double> energies;
    ValueCounts counts;
    std::vector<std::int32_t> q;
    const Kernels& k = kernels();
    double total = 0.0, bits = 0.0;
    for (SubbandBand& band : results.band_figures) {
        const bool zeroed = band.orientation != SubbandOrientation::LL && band.level <= p.zeroed;
        energies.push_back(quantise_band(k, values.data(), std::size_t(columns), band, p.step, zeroed,
                                         results.bands.data(), counts, q));
        total += energies.back();
        bits += double(band.columns) * double(band.rows) * band.entropy;
    }
    for (std::size_t b = 0; b < energies.size(); ++b)
        results.band_figures[b].energy_share = total > 0.0 ? energies[b] / total : 0.0;
    results.bits_per_pixel = bits / (double(columns) * double(rows));

    results.decoded.resize(image.size());
    synthesise(values.data(), columns, rows, p.levels, inverse, results.decoded.data());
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
