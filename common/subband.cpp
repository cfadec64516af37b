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

template <class T>
using Transform = void (*)(const Kernels&, T*, int, std::size_t);
template <class T>
using ColumnStep = void (*)(const Kernels&, int, bool, T*, const T*, const T*, std::size_t);

inline void split(const Kernels& k, const double* in, int n, double* out) { k.split_97(in, std::size_t(n), out); }
inline void split(const Kernels& k, const std::int32_t* in, int n, std::int32_t* out) {
    k.split_53(in, std::size_t(n), out);
}
inline void merge(const Kernels& k, const double* in, int n, double* out) { k.merge_97(in, std::size_t(n), out); }
inline void merge(const Kernels& k, const std::int32_t* in, int n, std::int32_t* out) {
    k.merge_53(in, std::size_t(n), out);
}

// The output pixels, clamp8(round(c + 128)).
inline void output_pixels(const Kernels& k, const double* c, int count, std::uint8_t* pixels) {
    k.decode_97(c, std::size_t(count), pixels);
}
inline void output_pixels(const Kernels& k, const std::int32_t* c, int count, std::uint8_t* pixels) {
    k.decode_53(c, std::size_t(count), pixels);
}
inline void centre(const Kernels& k, const std::uint8_t* pixels, std::size_t count, double* c) {
    k.centre_97(pixels, count, c);
}
inline void centre(const Kernels& k, const std::uint8_t* pixels, std::size_t count, std::int32_t* c) {
    k.centre_53(pixels, count, c);
}

// A level's region in the coefficient plane. The columns' transforms are
// done in place without moving rows: level l's rows are every 2^(l-1)-th row
// of the plane, its low rows the even ones among them (the next level's),
// its high rows the odd ones. The rows themselves are in split form, the
// low columns first.
template <class T>
struct Region {
    T* base;
    std::size_t stride;  // between the region's rows
    int w, h;
    T* row(int r) const { return base + std::size_t(r) * stride; }
};

// A column transform down the h >= 2 rows of a region, as a pipeline: rows
// come in top to bottom (`load`), each step runs on a row as soon as the
// step before has finished on it and on its neighbours, and a row leaves
// (`finish`) once no step is left to read or change it. The rows in flight,
// a dozen or so, stay in the caches, so each level passes over its rows once.
template <class T, class Load, class Finish>
void down_the_columns(const Kernels& k, const Region<T>& g, std::span<const StepRows> steps, ColumnStep<T> step,
                      const Load& load, const Finish& finish) {
    constexpr std::size_t most = 5;
    std::size_t done[most + 1] = {};  // done[s]: rows 0..done[s]-1 have had steps 0..s-1 (done[0]: loaded)
    const std::size_t n = steps.size(), h = std::size_t(g.h);
    const auto ready = [h](std::size_t r) { return std::min(r + 2, h); };  // the rows up to r's lower neighbour
    std::size_t finished = 0;
    for (std::size_t y = 0; y < h; ++y) {
        load(int(y));
        done[0] = y + 1;
        for (std::size_t s = 0; s < n; ++s)
            while (done[s + 1] < done[s]) {
                const std::size_t r = done[s + 1];
                const bool changes = steps[s] == StepRows::every || std::size_t(steps[s]) == r % 2;
                if (done[s] < (changes ? ready(r) : r + 1)) break;
                if (changes) {
                    const std::size_t above = r > 0 ? r - 1 : r + 1, below = r + 1 < h ? r + 1 : r - 1;
                    step(k, int(s), r % 2 == 1, g.row(int(r)), g.row(int(above)), g.row(int(below)),
                         std::size_t(g.w));
                }
                ++done[s + 1];
            }
        while (finished < done[n] && done[n] >= ready(finished)) finish(int(finished++));
    }
}

// A level forward: every row of the region (the first level's read from the
// picture, centred on 0 as they are split), then its columns; each row is
// handed to `finish` once it holds its final coefficients.
template <class T, class Finish>
void forward_level(const Kernels& k, const Region<T>& g, Transform<T> forward, std::span<const StepRows> steps,
                   ColumnStep<T> step, const std::uint8_t* picture, std::vector<T>& work, const Finish& finish) {
    const auto load = [&](int y) {
        T* row = g.row(y);
        const std::size_t w = std::size_t(g.w);
        if (picture != nullptr) {
            const std::uint8_t* in = picture + std::size_t(y) * g.stride;
            T* centred = g.w < 2 ? row : work.data();
            centre(k, in, w, centred);
        } else if (g.w >= 2) {
            std::memcpy(work.data(), row, w * sizeof(T));
        }
        if (g.w < 2) return;
        split(k, work.data(), g.w, row);
        forward(k, row, g.w, 1);
    };
    if (g.h < 2) {
        load(0);
        finish(0);
    } else {
        down_the_columns(k, g, steps, step, load, finish);
    }
}

// A level inverse: its columns, then every row of it; the last level's rows
// go to `last` as the output rows instead of back into the plane.
template <class T, class Last>
void inverse_level(const Kernels& k, const Region<T>& g, Transform<T> inverse, std::span<const StepRows> steps,
                   ColumnStep<T> step, std::vector<T>& work, bool output, const Last& last) {
    const auto finish = [&](int y) {
        T* row = g.row(y);
        const T* merged = row;
        if (g.w >= 2) {
            inverse(k, row, g.w, 1);
            merge(k, row, g.w, work.data());
            merged = work.data();
        }
        if (output)
            last(y, merged);
        else if (g.w >= 2)
            std::memcpy(row, merged, std::size_t(g.w) * sizeof(T));
    };
    if (g.h < 2)
        finish(0);
    else
        down_the_columns(k, g, steps, step, [](int) {}, finish);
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
// integers: the step is a power of two. A 9/7 row of odd parity in its
// level first takes its columns' last forward scaling, and is restored with
// their first inverse one (see forward_97_rows); `zeroed` leaves q at 0.
// Both give the least and the greatest q.
QuantisedRange quantise_row(const Kernels& k, double* c, int count, bool odd, bool zeroed, int step, int,
                            std::int32_t* q) {
    const double f = odd ? odd_forward_scale : 1.0;
    QuantisedRange range{0, 0};
    if (zeroed) {
        if (odd) k.scale_97(c, std::size_t(count), f);
        std::fill_n(q, count, 0);
    } else {
        k.quantise_97(c, std::size_t(count), f, 1.0 / double(step), q, &range);
    }
    return range;
}
QuantisedRange quantise_row(const Kernels& k, const std::int32_t* c, int count, bool, bool zeroed, int, int shift,
                            std::int32_t* q) {
    QuantisedRange range{0, 0};
    if (zeroed)
        std::fill_n(q, count, 0);
    else
        k.quantise_53(c, std::size_t(count), shift, q, &range);
    return range;
}
void restore_row(const Kernels& k, const std::int32_t* q, int count, bool odd, int step, std::int32_t gain, double* c,
                 std::uint8_t* shade) {
    k.restore_97(q, std::size_t(count), step, gain, odd ? odd_inverse_scale : 1.0, c, shade);
}
void restore_row(const Kernels& k, const std::int32_t* q, int count, bool, int step, std::int32_t gain,
                 std::int32_t* c, std::uint8_t* shade) {
    k.restore_53(q, std::size_t(count), step, gain, c, shade);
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
    // With `c`, also sum += c[0]^2 + c[1]^2 + ... in that order: the sum, a
    // chain of dependent adds, then runs beside the counting instead of
    // after it.
    // q[0..count-1], count >= 1, lie in `range`.
    void add_row(const std::int32_t* q, int count, QuantisedRange range, const double* c = nullptr,
                 double* sum = nullptr) {
        if (range.low < low_ || range.high >= low_ + std::int64_t(width_)) widen(range.low, range.high);
        std::uint64_t* tables[ways];
        for (std::size_t w = 0; w < ways; ++w) tables[w] = counts_.data() + w * width_ - low_;
        int x = 0;
        if (c == nullptr) {
            for (; x + int(ways) <= count; x += int(ways))
                for (std::size_t w = 0; w < ways; ++w) ++tables[w][q[x + int(w)]];
            for (; x < count; ++x) ++tables[0][q[x]];
            return;
        }
        double s = *sum;
        for (; x + int(ways) <= count; x += int(ways))
            for (std::size_t w = 0; w < ways; ++w) {
                s += c[x + int(w)] * c[x + int(w)];
                ++tables[w][q[x + int(w)]];
            }
        for (; x < count; ++x) {
            s += c[x] * c[x];
            ++tables[0][q[x]];
        }
        *sum = s;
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


// A band's figures as its rows come: q = round(c / step), restored as q
// step in place, its values counted, its squares summed, the band picture
// drawn.
template <class T>
struct BandCoder {
    const SubbandBand* band = nullptr;
    bool zeroed = false;
    int next_row = 0;
    std::conditional_t<std::is_integral_v<T>, std::int64_t, double> energy = 0;
    ValueCounts counts;
};

struct Quantiser {
    int step, shift;
    std::uint8_t* picture;  // the band picture
    std::size_t columns;
    std::int32_t* q;  // room for a row
};

// `odd`: the row's parity in its level.
template <class T>
void code_band_row(const Kernels& k, BandCoder<T>& b, T* c, bool odd, const Quantiser& z) {
    const SubbandBand& band = *b.band;
    const int count = band.columns;
    std::uint8_t* shade = z.picture + std::size_t(band.y + b.next_row++) * z.columns + std::size_t(band.x);
    if (count == 0) return;
    // The doubles' squares are a chain of rounded adds in a fixed order (with
    // the counting), the integers' an exact sum in any.
    const QuantisedRange range = quantise_row(k, c, count, odd, b.zeroed, z.step, z.shift, z.q);
    if constexpr (std::is_integral_v<T>) {
        b.energy += k.squares_53(c, std::size_t(count));
        b.counts.add_row(z.q, count, range);
    } else {
        b.counts.add_row(z.q, count, range, c, &b.energy);
    }
    restore_row(k, z.q, count, odd, z.step, band.orientation == SubbandOrientation::LL ? 1 : 4, c, shade);
}

// The coefficient plane: uninitialised (every value is written first), on
// 2 MiB pages where the system offers them, and kept by the thread from one
// call to the next while it is at most `kept_bytes`: a fresh plane's first
// touch costs a page fault and the kernel clearing every page, as much time
// as several passes over it. A larger plane is given back after its call.
class CoefficientPlane {
public:
    static constexpr std::size_t kept_bytes = std::size_t(64) << 20;

    template <class T>
    static T* get(std::size_t count) {
        return static_cast<T*>(instance().reserve(count * sizeof(T)));
    }
    // After a call: a plane beyond `kept_bytes` is freed.
    static void trim() {
        if (instance().bytes_ > kept_bytes) instance().release();
    }

private:
    static CoefficientPlane& instance() {
        thread_local CoefficientPlane plane;
        return plane;
    }
    void* reserve(std::size_t bytes) {
        const std::size_t page = std::size_t(2) << 20;
        bytes = std::max<std::size_t>((bytes + page - 1) / page * page, page);
        if (bytes <= bytes_) return data_;
        release();
        data_ = std::aligned_alloc(page, bytes);
        if (data_ == nullptr) throw std::bad_alloc();
        madvise(data_, bytes, MADV_HUGEPAGE);  // only advice: without it the plane is the same, in small pages
        bytes_ = bytes;
        return data_;
    }
    void release() {
        std::free(data_);
        data_ = nullptr;
        bytes_ = 0;
    }
    CoefficientPlane() = default;
    ~CoefficientPlane() { release(); }
    void* data_ = nullptr;
    std::size_t bytes_ = 0;
};

// A picture of `count` bytes for the results, on 2 MiB pages where they
// fit in: the memory is new to each call, and its first touch in small pages
// costs a page fault every 4 KiB. Room for a page more is asked for, so that
// all but the start lies on whole large pages.
void fresh_picture(std::vector<std::uint8_t>& picture, std::size_t count) {
    const std::uintptr_t page = std::uintptr_t(2) << 20;
    if (count >= page) {
        picture.reserve(count + page);
        const std::uintptr_t at = std::uintptr_t(picture.data()), end = at + picture.capacity();
        const std::uintptr_t first = (at + page - 1) / page * page, last = end / page * page;
        if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);  // advice only
    }
    picture.resize(count);
}

// The filter bank's transforms, rows and columns.
template <class T>
struct Bank {
    Transform<T> forward, inverse;
    std::span<const StepRows> forward_steps, inverse_steps;
    ColumnStep<T> forward_step, inverse_step;
};

// Forward, quantise and inverse: each level's rows and columns in one pass
// down its rows; the detail bands quantised as their rows leave the forward
// pass (the next level reads only the low rows), the low band as the last
// level's do; the output pixels and the error image written as the last
// inverse's rows leave it.
template <class T>
void code_plane(std::span<const std::uint8_t> image, int columns, int rows, const SubbandParameters& p,
                const Bank<T>& bank, SubbandResults& results) {
    const Kernels& k = kernels();
    T* const values = CoefficientPlane::get<T>(image.size());
    for (std::vector<std::uint8_t>* picture : {&results.bands, &results.decoded, &results.error})
        fresh_picture(*picture, image.size());
    results.band_figures = band_places(columns, rows, p.levels);
    std::vector<BandCoder<T>> coders(results.band_figures.size());
    for (std::size_t b = 0; b < coders.size(); ++b) {
        const SubbandBand& band = results.band_figures[b];
        coders[b].band = &band;
        coders[b].zeroed = band.orientation != SubbandOrientation::LL && band.level <= p.zeroed;
    }
    std::vector<T> work(std::size_t(columns) + 1);
    std::vector<std::int32_t> q(std::size_t(columns) + 1);
    int shift = 0;
    while ((1 << shift) < p.step) ++shift;
    const Quantiser z{p.step, shift, results.bands.data(), std::size_t(columns), q.data()};
    const std::vector<Size> sizes = level_sizes(columns, rows, p.levels);
    const auto region = [&](int level) {
        const Size s = sizes[std::size_t(level - 1)];
        return Region<T>{values, std::size_t(columns) << (level - 1), s.w, s.h};
    };

    for (int l = 1; l <= p.levels; ++l) {
        const Region<T> g = region(l);
        const int low_columns = (g.w + 1) / 2;
        BandCoder<T>* detail = &coders[std::size_t(3 * (l - 1))];
        BandCoder<T>* low = l == p.levels ? &coders.back() : nullptr;
        forward_level(k, g, bank.forward, bank.forward_steps, bank.forward_step, l == 1 ? image.data() : nullptr, work,
                      [&](int r) {
                          T* row = g.row(r);
                          if (r % 2 == 0) {
                              if (low != nullptr) code_band_row(k, *low, row, false, z);
                              code_band_row(k, detail[0], row + low_columns, false, z);  // HL
                          } else {
                              code_band_row(k, detail[1], row, true, z);                 // LH
                              code_band_row(k, detail[2], row + low_columns, true, z);   // HH
                          }
                      });
    }

    double total = 0.0, bits = 0.0;
    for (BandCoder<T>& b : coders) total += double(b.energy);
    for (std::size_t b = 0; b < coders.size(); ++b) {
        SubbandBand& band = results.band_figures[b];
        const std::uint64_t samples = std::uint64_t(band.columns) * std::uint64_t(band.rows);
        band.entropy = coders[b].zeroed ? 0.0 : coders[b].counts.entropy(samples);
        band.energy_share = total > 0.0 ? double(coders[b].energy) / total : 0.0;
        bits += double(band.columns) * double(band.rows) * band.entropy;
    }
    results.bits_per_pixel = bits / (double(columns) * double(rows));

    for (int l = p.levels; l >= 1; --l)
        inverse_level(k, region(l), bank.inverse, bank.inverse_steps, bank.inverse_step, work, l == 1,
                      [&](int y, const T* merged) {
                          const std::size_t at = std::size_t(y) * std::size_t(columns), n = std::size_t(columns);
                          output_pixels(k, merged, columns, results.decoded.data() + at);
                          write_error_image(image.subspan(at, n), std::span(results.decoded).subspan(at, n),
                                            std::span(results.error).subspan(at, n));
                      });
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
            code_plane<std::int32_t>(image, columns, rows, p,
                                     {forward_53, inverse_53, forward_53_rows, inverse_53_rows, forward_53_step,
                                      inverse_53_step},
                                     results);
        else
            code_plane<double>(image, columns, rows, p,
                               {forward_97, inverse_97, forward_97_rows, inverse_97_rows, forward_97_step,
                                inverse_97_step},
                               results);
        CoefficientPlane::trim();
        return results;
    } catch (const std::bad_alloc&) {
        CoefficientPlane::trim();
        return Failure{"not enough memory for the coder"};
    }
}
