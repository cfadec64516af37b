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
#include "parallel.h"
#include "subband_counts.h"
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

// A column transform down the h >= 2 rows `row(0..h-1)`, each w values, as
// a pipeline: rows come in top to bottom (`load`), each step runs on a row
// as soon as the step before has finished on it and on its neighbours, and a
// row leaves (`finish`) once no step is left to read or change it. At most
// steps + 2 rows are in flight (loaded, not finished): each step lags the
// one before by at most a row, and a row is finished a row behind the last
// step, so the rows can live in a ring of ring_rows and stay in the caches.
inline constexpr int ring_rows = 8;

template <class T, class Row, class Load, class Finish>
void down_the_columns(const Kernels& k, const Row& row, int w, int rows, std::span<const StepRows> steps,
                      ColumnStep<T> step, const Load& load, const Finish& finish) {
    constexpr std::size_t most = 5;
    std::size_t done[most + 1] = {};  // done[s]: rows 0..done[s]-1 have had steps 0..s-1 (done[0]: loaded)
    const std::size_t n = steps.size(), h = std::size_t(rows);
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
                    step(k, int(s), r % 2 == 1, row(int(r)), row(int(above)), row(int(below)), std::size_t(w));
                }
                ++done[s + 1];
            }
        while (finished < done[n] && done[n] >= ready(finished)) finish(int(finished++));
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

// A band's scale against an orthonormal bank, 2^e: the low band of level L
// 2^-L, HL and LH of level l 2^-(l - 1), HH 2^(2 - l).
int orthonormal_exponent(const SubbandBand& band, int levels) {
    switch (band.orientation) {
        case SubbandOrientation::LL: return -levels;
        case SubbandOrientation::HH: return 2 - band.level;
        case SubbandOrientation::HL:
        case SubbandOrientation::LH: break;
    }
    return 1 - band.level;
}

// A band's quantiser: its step 2^exponent (the step of the parameters is a
// power of two, so every band's is), the shades of its 9/7 band picture
// and the gain of its 5/3 one.
struct BandQuantiser {
    int exponent;
    double step, reciprocal;  // 2^exponent and 2^-exponent, both exact
    ShadeScale shade;
    std::int32_t gain;
};

BandQuantiser band_quantiser(const SubbandParameters& p, const SubbandBand& band) {
    int exponent = 0;
    while ((1 << exponent) < p.step) ++exponent;
    if (p.steps == SubbandSteps::weighted) exponent += orthonormal_exponent(band, p.levels);
    if (p.filter == SubbandFilter::integer_53) exponent = std::max(exponent, 0);
    const bool low = band.orientation == SubbandOrientation::LL;
    const int t = exponent + (low ? 0 : 2);  // gain step = 2^t
    const ShadeScale shade = t >= 0 ? ShadeScale{std::int32_t(1) << t, 128, 0}
                                    : ShadeScale{1, (128 << -t) + (1 << (-t - 1)), -t};
    return {exponent, std::ldexp(1.0, exponent), std::ldexp(1.0, -exponent), shade, low ? 1 : 4};
}

// One row of a band: q = round(c / step), halves away from zero. For the
// integer coefficients c / step is exact and the rounding can be done in
// integers: the step is a power of two, 1 or more. A 9/7 row of odd parity
// in its level first takes its columns' last forward scaling, and is
// restored with their first inverse one (see forward_97_rows); `zeroed`
// leaves q at 0. Both give the least and the greatest q.
QuantisedRange quantise_row(const Kernels& k, double* c, int count, bool odd, bool zeroed, const BandQuantiser& b,
                            std::int32_t* q) {
    const double f = odd ? odd_forward_scale : 1.0;
    QuantisedRange range{0, 0};
    if (zeroed) {
        if (odd) k.scale_97(c, std::size_t(count), f);
        std::fill_n(q, count, 0);
    } else {
        k.quantise_97(c, std::size_t(count), f, b.reciprocal, q, &range);
    }
    return range;
}
QuantisedRange quantise_row(const Kernels& k, const std::int32_t* c, int count, bool, bool zeroed,
                            const BandQuantiser& b, std::int32_t* q) {
    QuantisedRange range{0, 0};
    if (zeroed)
        std::fill_n(q, count, 0);
    else
        k.quantise_53(c, std::size_t(count), b.exponent, q, &range);
    return range;
}
void restore_row(const Kernels& k, const std::int32_t* q, int count, bool odd, const BandQuantiser& b, double* c,
                 std::uint8_t* shade) {
    // The step is a power of two: times the scaling it is exact.
    k.restore_97(q, std::size_t(count), odd ? b.step * odd_inverse_scale : b.step, b.shade, c, shade);
}
void restore_row(const Kernels& k, const std::int32_t* q, int count, bool, const BandQuantiser& b, std::int32_t* c,
                 std::uint8_t* shade) {
    k.restore_53(q, std::size_t(count), std::int32_t(1) << b.exponent, b.gain, c, shade);
}

// The coefficient plane, with the low bands between levels after it:
// uninitialised (every value is written first), on 2 MiB pages where the
// system offers them, and kept by the calling thread from one call to the
// next while it is at most `kept_bytes`: a fresh plane's first touch costs a
// page fault and the kernel clearing every page, as much time as several
// passes over it. A larger plane is given back after its call. The workers
// that run a call's chunks keep only their rows (ChunkRows).
class CoefficientPlane {
public:
    static constexpr std::size_t kept_bytes = std::size_t(96) << 20;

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

// The work is cut into chunks of a level's rows, whatever the thread count.
// A chunk lifts its columns from the rows a few above and below it too (the
// halo: as many above as the transform has steps; below, as many inverse
// and one fewer forward, whose first step leaves the even rows), which it
// transforms for itself and throws away; they hold the values its own rows
// read from outside it, so its rows come out as one pass down all of them
// would give. Nothing a chunk reads is written by any chunk of the same job:
// the forward reads the picture or the level above's low band, a copy of its
// own, and writes the coefficient plane; the inverse reads the plane and the
// level below's output and writes the next output.
inline constexpr int chunk_rows = 64;

int chunk_count(int rows) { return (rows + chunk_rows - 1) / chunk_rows; }

std::size_t area(Size s) { return std::size_t(s.w) * std::size_t(s.h); }

// A level's job: its chunks spread over the threads when the level is large
// enough to repay waking them (some tens of microseconds), else run here in
// order, as one thread runs them: the same chunks, so the same bits.
inline constexpr std::size_t smallest_spread_area = std::size_t(1) << 16;

template <class Body>
void run_level(Size level, std::size_t chunks, const Body& body) {
    if (area(level) > smallest_spread_area)
        parallel_for(chunks, body);
    else
        for (std::size_t chunk = 0; chunk < chunks; ++chunk) body(chunk);
}

// A thread's rows for the chunks it runs: the ring of rows in flight, a row
// to split or merge in, the quantised values of a row and the shades of a
// halo row (which its own chunk draws). Kept from chunk to chunk while small;
// a wide picture's are given back after each chunk.
template <class T>
class ChunkRows {
public:
    static constexpr std::size_t kept_bytes = std::size_t(1) << 20;

    static ChunkRows& for_width(int w) {
        thread_local ChunkRows rows;
        const std::size_t n = std::size_t(w) + 1;
        rows.ring.resize(std::size_t(ring_rows) * n);
        rows.work.resize(n);
        rows.q.resize(n);
        rows.shade.resize(n);
        rows.stride = n;
        return rows;
    }
    T* ring_row(int r) { return ring.data() + std::size_t(r % ring_rows) * stride; }
    void trim() {
        if (ring.capacity() * sizeof(T) <= kept_bytes) return;
        ring = {};
        work = {};
        q = {};
        shade = {};
    }

    std::vector<T> ring, work;
    std::vector<std::int32_t> q;
    std::vector<std::uint8_t> shade;

private:
    std::size_t stride = 0;
};

// A chunk's own rows [first, end) of a level of h rows, and the rows it
// transforms, [top, bottom): `top` even, so that a row's parity is the same
// counted from the level's first row and from the chunk's.
struct ChunkSpan {
    int first, end, top, bottom;
};
ChunkSpan chunk_span(std::size_t chunk, int h, int above, int below) {
    const int first = int(chunk) * chunk_rows, end = std::min(h, first + chunk_rows);
    return {first, end, std::max(0, first - above), std::min(h, end + below)};
}

// What a chunk of a level's rows adds to the figures of the level's bands:
// their value counts and, for the integers, their exact sums of squares.
struct ChunkFigures {
    ValueCounts counts[4];  // HL, LH, HH, and LL on the last level
    std::int64_t squares[4] = {};
};

// What every chunk of a call reads.
template <class T>
struct Call {
    const Kernels& k;
    const Bank<T>& bank;
    const SubbandParameters& p;
    std::span<const std::uint8_t> image;
    int columns;
    const std::vector<Size>& sizes;
    const std::vector<SubbandBand>& bands;
    std::vector<bool> zeroed;               // per band
    std::vector<BandQuantiser> quantisers;  // per band
    T* plane;                               // the coefficients in the band picture's places, scaled, not quantised
    T* low[2];                              // the low bands between levels, levels 2 and 4 in [0], 3 and 5 in [1]
    SubbandResults& results;

    // Level l's first band, its HL.
    std::size_t first_band(int l) const { return std::size_t(3 * (l - 1)); }
    // Row i of a band in the plane.
    T* band_row(const SubbandBand& band, int i) const {
        return plane + std::size_t(band.y + i) * std::size_t(columns) + std::size_t(band.x);
    }
    // Level l's input, l's size: the picture's for level 1; forward, level
    // l - 1 leaves it here, and inverse, level l leaves its output here.
    T* level_values(int l) const { return low[(l - 2) % 2]; }
};

// A part of a forward row, in its band's place in the plane: quantised (the
// 9/7's odd rows first scaled, in place) and counted.
template <class T>
void code_part(const Call<T>& call, std::size_t b, T* c, bool odd, ChunkFigures& f, int which, std::int32_t* q) {
    const int count = call.bands[b].columns;
    if (count == 0) return;
    const bool zeroed = call.zeroed[b];
    const QuantisedRange range = quantise_row(call.k, c, count, odd, zeroed, call.quantisers[b], q);
    if (!zeroed) f.counts[which].add_row(q, count, range);
    if constexpr (std::is_integral_v<T>) f.squares[which] += call.k.squares_53(c, std::size_t(count));
}

// A part of an inverse row, band row i, from the plane: quantised again,
// restored as q step (the 9/7's odd rows times their first inverse scaling),
// and drawn into `shade`.
template <class T>
void restore_part(const Call<T>& call, std::size_t b, int i, T* c, bool odd, std::int32_t* q, std::uint8_t* shade) {
    const SubbandBand& band = call.bands[b];
    const BandQuantiser& quantiser = call.quantisers[b];
    const int count = band.columns;
    if (count == 0) return;
    if constexpr (std::is_integral_v<T>) {
        quantise_row(call.k, call.band_row(band, i), count, false, call.zeroed[b], quantiser, q);
    } else {
        // The 9/7 quantiser scales its input in place (by 1 here): on a copy,
        // as other chunks read the plane.
        std::memcpy(c, call.band_row(band, i), std::size_t(count) * sizeof(T));
        quantise_row(call.k, c, count, false, call.zeroed[b], quantiser, q);
    }
    restore_row(call.k, q, count, odd, quantiser, c, shade);
}

// A chunk of level l forward: its rows (the first level's read from the
// picture, centred on 0 as they are split), then its columns; each own row,
// once it holds its final coefficients, quantised, its low part (not on the
// last level) copied out for the next level. Own rows are lifted where their
// coefficients go, side by side in the plane's row of their bands (an even
// row's LL and HL, an odd row's LH and HH); the halo in the ring.
template <class T>
void forward_chunk(const Call<T>& call, int l, std::size_t chunk, ChunkFigures& f) {
    const Kernels& k = call.k;
    const Size s = call.sizes[std::size_t(l - 1)];
    const int w = s.w, lw = (w + 1) / 2;
    const ChunkSpan span = chunk_span(chunk, s.h, int(call.bank.forward_steps.size()), int(call.bank.forward_steps.size()) - 1);
    ChunkRows<T>& rows = ChunkRows<T>::for_width(w);
    const T* source = l == 1 ? nullptr : call.level_values(l);
    const std::size_t b = call.first_band(l);
    const bool last = l == call.p.levels;
    const int lh = (s.h + 1) / 2;
    const auto row_at = [&](int r) {
        const int y = span.top + r;
        if (y < span.first || y >= span.end) return rows.ring_row(r);
        return call.plane + std::size_t(y % 2 == 0 ? y / 2 : lh + y / 2) * std::size_t(call.columns);
    };
    const auto load = [&](int r) {
        const int y = span.top + r;
        T* row = row_at(r);
        T* in = w < 2 ? row : rows.work.data();
        if (source == nullptr)
            centre(k, call.image.data() + std::size_t(y) * std::size_t(w), std::size_t(w), in);
        else
            std::memcpy(in, source + std::size_t(y) * std::size_t(w), std::size_t(w) * sizeof(T));
        if (w < 2) return;
        split(k, in, w, row);
        call.bank.forward(k, row, w, 1);
    };
    const auto finish = [&](int r) {
        const int y = span.top + r, i = y / 2;
        if (y < span.first || y >= span.end) return;
        T* row = row_at(r);
        std::int32_t* q = rows.q.data();
        if (y % 2 == 0) {
            if (last)
                code_part(call, call.bands.size() - 1, row, false, f, 3, q);
            else
                std::memcpy(call.level_values(l + 1) + std::size_t(i) * std::size_t(lw), row,
                            std::size_t(lw) * sizeof(T));
            code_part(call, b, row + lw, false, f, 0, q);  // HL
        } else {
            code_part(call, b + 1, row, true, f, 1, q);       // LH
            code_part(call, b + 2, row + lw, true, f, 2, q);  // HH
        }
    };
    if (s.h < 2) {
        load(0);
        finish(0);
    } else {
        down_the_columns<T>(k, row_at, w, span.bottom - span.top, call.bank.forward_steps, call.bank.forward_step,
                            load, finish);
    }
    rows.trim();
}

// A chunk of level l inverse: its columns from the restored bands and the
// level below's output (on the last level the low band), then its rows; the
// first level's rows go out as the output pixels and the error image, the
// others to the level above's input. Only own rows draw the band picture.
template <class T>
void inverse_chunk(const Call<T>& call, int l, std::size_t chunk) {
    const Kernels& k = call.k;
    const Size s = call.sizes[std::size_t(l - 1)];
    const int w = s.w, lw = (w + 1) / 2;
    const ChunkSpan span = chunk_span(chunk, s.h, int(call.bank.inverse_steps.size()), int(call.bank.inverse_steps.size()));
    ChunkRows<T>& rows = ChunkRows<T>::for_width(w);
    const std::size_t b = call.first_band(l);
    const bool last = l == call.p.levels;
    const auto load = [&](int r) {
        const int y = span.top + r, i = y / 2;
        const bool own = y >= span.first && y < span.end;
        T* row = rows.ring_row(r);
        std::int32_t* q = rows.q.data();
        const auto shades = [&](std::size_t band) {
            const SubbandBand& at = call.bands[band];
            return own ? call.results.bands.data() + std::size_t(at.y + i) * std::size_t(call.columns) +
                             std::size_t(at.x)
                       : rows.shade.data();
        };
        if (y % 2 == 0) {
            if (last)
                restore_part(call, call.bands.size() - 1, i, row, false, q, shades(call.bands.size() - 1));
            else
                std::memcpy(row, call.level_values(l + 1) + std::size_t(i) * std::size_t(lw),
                            std::size_t(lw) * sizeof(T));
            restore_part(call, b, i, row + lw, false, q, shades(b));
        } else {
            restore_part(call, b + 1, i, row, true, q, shades(b + 1));
            restore_part(call, b + 2, i, row + lw, true, q, shades(b + 2));
        }
    };
    const auto finish = [&](int r) {
        const int y = span.top + r;
        if (y < span.first || y >= span.end) return;
        T* row = rows.ring_row(r);
        const T* merged = row;
        if (w >= 2) {
            call.bank.inverse(k, row, w, 1);
            merge(k, row, w, rows.work.data());
            merged = rows.work.data();
        }
        if (l > 1) {
            std::memcpy(call.level_values(l) + std::size_t(y) * std::size_t(w), merged, std::size_t(w) * sizeof(T));
            return;
        }
        const std::size_t at = std::size_t(y) * std::size_t(w), n = std::size_t(w);
        SubbandResults& results = call.results;
        output_pixels(k, merged, w, results.decoded.data() + at);
        write_error_image(call.image.subspan(at, n), std::span(results.decoded).subspan(at, n),
                          std::span(results.error).subspan(at, n));
    };
    if (s.h < 2) {
        load(0);
        finish(0);
    } else {
        down_the_columns<T>(k, [&](int r) { return rows.ring_row(r); }, w, span.bottom - span.top,
                            call.bank.inverse_steps, call.bank.inverse_step, load, finish);
    }
    rows.trim();
}

// A 9/7 band's energy: its squares summed in one chain, rows top to bottom,
// each left to right, as its definition orders them.
double band_energy(const Call<double>& call, const SubbandBand& band) {
    double sum = 0.0;
    for (int i = 0; i < band.rows; ++i) {
        const double* c = call.band_row(band, i);
        for (int x = 0; x < band.columns; ++x) sum += c[x] * c[x];
    }
    return sum;
}

// Forward, quantise and inverse, level by level, each a job of chunks of its
// rows. Beside them: the three result pictures made (first touched) as
// chunks of the first forward job, and the 9/7 bands' energies, each a chain
// of additions in a fixed order that no chunk of rows can share, summed as
// chunks of the last inverse job (first, as they are the longest), which
// only read the plane as every chunk of the inverse does.
template <class T>
void code_plane(std::span<const std::uint8_t> image, int columns, int rows, const SubbandParameters& p,
                const Bank<T>& bank, SubbandResults& results) {
    const std::vector<Size> sizes = level_sizes(columns, rows, p.levels);
    const std::size_t low_sizes[2] = {p.levels >= 2 ? area(sizes[1]) : 0, p.levels >= 3 ? area(sizes[2]) : 0};
    T* const values = CoefficientPlane::get<T>(image.size() + low_sizes[0] + low_sizes[1]);
    results.band_figures = band_places(columns, rows, p.levels);
    const std::vector<SubbandBand>& bands = results.band_figures;
    Call<T> call{kernels(), bank, p, image, columns, sizes, bands, std::vector<bool>(bands.size()), {},
                 values, {values + image.size(), values + image.size() + low_sizes[0]}, results};
    for (std::size_t b = 0; b < bands.size(); ++b) {
        call.zeroed[b] = bands[b].orientation != SubbandOrientation::LL && bands[b].level <= p.zeroed;
        call.quantisers.push_back(band_quantiser(p, bands[b]));
        results.band_figures[b].step = call.quantisers[b].step;
    }

    std::vector<std::vector<ChunkFigures>> figures(std::size_t(p.levels));
    std::vector<std::uint8_t>* const pictures[] = {&results.bands, &results.decoded, &results.error};
    for (int l = 1; l <= p.levels; ++l) {
        const std::size_t chunks = std::size_t(chunk_count(sizes[std::size_t(l - 1)].h));
        const std::size_t extra = l == 1 ? std::size(pictures) : 0;
        std::vector<ChunkFigures>& level = figures[std::size_t(l - 1)];
        level.resize(chunks);
        run_level(sizes[std::size_t(l - 1)], extra + chunks, [&](std::size_t chunk) {
            if (chunk < extra)
                fresh_picture(*pictures[chunk], image.size());
            else
                forward_chunk(call, l, chunk - extra, level[chunk - extra]);
        });
    }

    std::vector<double> energies(bands.size(), 0.0);
    for (int l = p.levels; l >= 1; --l) {
        const std::size_t chunks = std::size_t(chunk_count(sizes[std::size_t(l - 1)].h));
        const std::size_t extra = std::is_integral_v<T> || l > 1 ? 0 : bands.size();
        run_level(sizes[std::size_t(l - 1)], extra + chunks, [&](std::size_t chunk) {
            if constexpr (!std::is_integral_v<T>) {
                if (chunk < extra) {
                    energies[chunk] = band_energy(call, bands[chunk]);
                    return;
                }
            }
            inverse_chunk(call, l, chunk - extra);
        });
    }

    // Each band's counts and integer squares, from its level's chunks; the
    // energies to the orthonormal scale. Times 4^-e, a power of two, a sum
    // of squares is the same double as the sum of the squares each scaled
    // (c 2^-e)^2: every rounding of the sum commutes with the scaling, and
    // the figures of bytes are far from overflow and underflow.
    std::vector<ValueCounts> counts(bands.size());
    for (std::size_t b = 0; b < bands.size(); ++b) {
        const bool ll = bands[b].orientation == SubbandOrientation::LL;
        const int which = ll ? 3 : int(b % 3);
        std::int64_t squares = 0;
        for (const ChunkFigures& f : figures[std::size_t(bands[b].level - 1)]) {
            counts[b].merge(f.counts[which]);
            squares += f.squares[which];
        }
        if constexpr (std::is_integral_v<T>) energies[b] = double(squares);
        energies[b] = std::ldexp(energies[b], -2 * orthonormal_exponent(bands[b], p.levels));
    }
    double total = 0.0, bits = 0.0;
    for (double energy : energies) total += energy;
    for (std::size_t b = 0; b < bands.size(); ++b) {
        SubbandBand& band = results.band_figures[b];
        const std::uint64_t samples = std::uint64_t(band.columns) * std::uint64_t(band.rows);
        band.entropy = call.zeroed[b] ? 0.0 : counts[b].entropy(samples);
        band.energy_share = total > 0.0 ? energies[b] / total : 0.0;
        bits += double(band.columns) * double(band.rows) * band.entropy;
    }
    results.bits_per_pixel = bits / (double(columns) * double(rows));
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
    if (p.steps != SubbandSteps::weighted && p.steps != SubbandSteps::uniform)
        return Failure{"the band steps must be weighted or uniform"};
    return {};
}

Result<SubbandResults> subband_code(GreyView picture, const SubbandParameters& p) {
    const std::span<const std::uint8_t> image = picture.pixels;
    const int columns = picture.columns, rows = picture.rows;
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
