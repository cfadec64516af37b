// The SSIM over chunks of rows, and its plain kernels.
//
// A chunk is 32 rows of the map, cut from the top. It goes across the picture
// in bands of 256 columns: the band's bytes under the chunk (its rows and the
// 5 above and below them) are copied out, then each of its rows is filtered
// down the columns from those bytes and along itself, into two rows of the
// five quantities, and its map summed. Nothing of the size of the picture is
// made. The chunks depend on the size alone, and each row's value is the sum
// of its bands' in order, so the rows' values and their total are the same
// bits at every thread count.
#include "ssim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "cpu_features.h"
#include "memory_seam.h"
#include "parallel.h"
#include "ssim_kernels.h"

namespace ssim_detail {

namespace {

void filter_columns(const std::uint8_t* x, const std::uint8_t* y, std::size_t stride, std::size_t count,
                    const Taps& taps, double* out, std::size_t out_stride) {
    const double* g = taps.g;
    for (std::size_t j = 0; j < count; ++j) {
        const int cx = x[j], cy = y[j];
        double sx = g[0] * cx, sy = g[0] * cy, sxx = g[0] * (cx * cx), syy = g[0] * (cy * cy), sxy = g[0] * (cx * cy);
        for (int k = 1; k <= radius; ++k) {
            const std::ptrdiff_t off = std::ptrdiff_t(k) * std::ptrdiff_t(stride);
            const int ax = x[std::ptrdiff_t(j) - off], bx = x[std::ptrdiff_t(j) + off];
            const int ay = y[std::ptrdiff_t(j) - off], by = y[std::ptrdiff_t(j) + off];
            sx = sx + g[k] * (ax + bx);
            sy = sy + g[k] * (ay + by);
            sxx = sxx + g[k] * (ax * ax + bx * bx);
            syy = syy + g[k] * (ay * ay + by * by);
            sxy = sxy + g[k] * (ax * ay + bx * by);
        }
        out[j] = sx;
        out[out_stride + j] = sy;
        out[2 * out_stride + j] = sxx;
        out[3 * out_stride + j] = syy;
        out[4 * out_stride + j] = sxy;
    }
}

void filter_row(const double* in, std::size_t in_stride, std::size_t count, const Taps& taps, double* out,
                std::size_t out_stride) {
    const double* g = taps.g;
    for (int q = 0; q < quantities; ++q) {
        const double* v = in + std::size_t(q) * in_stride + radius;
        double* o = out + std::size_t(q) * out_stride;
        for (std::ptrdiff_t j = 0; j < std::ptrdiff_t(count); ++j) {
            double s = g[0] * v[j];
            for (int k = 1; k <= radius; ++k) s = s + g[k] * (v[j - k] + v[j + k]);
            o[j] = s;
        }
    }
}

double sum_map(const double* filtered, std::size_t stride, std::size_t count) {
    double lanes[4] = {0.0, 0.0, 0.0, 0.0};
    add_map_values(lanes, filtered, stride, count);
    return combined_lanes(lanes);
}

}  // namespace

const Kernels plain_kernels{filter_columns, filter_row, sum_map};

const Kernels& kernels() { return use_avx2() ? avx2_kernels : plain_kernels; }

const Taps& gaussian_taps() {
    static const Taps taps = [] {
        double w[radius + 1];
        for (int t = 0; t <= radius; ++t) w[t] = std::exp(-double(t * t) / (2.0 * 1.5 * 1.5));
        double sum = 0.0;
        for (int t = -radius; t <= radius; ++t) sum += w[std::abs(t)];
        Taps g;
        for (int t = 0; t <= radius; ++t) g.g[t] = w[t] / sum;
        return g;
    }();
    return taps;
}

}  // namespace ssim_detail

namespace {

using namespace ssim_detail;

constexpr std::size_t chunk_rows = 32;
constexpr std::size_t band_columns = 256;

// Where the map lies: its rows and columns start `radius` into the picture.
struct MapShape {
    std::size_t columns, rows;  // the picture's
    std::size_t map_columns, map_rows, bands, chunks, band_width;
};

MapShape map_shape(int columns, int rows) {
    MapShape s{std::size_t(columns), std::size_t(rows), 0, 0, 0, 0, 0};
    s.map_columns = s.columns - 2 * radius;
    s.map_rows = s.rows - 2 * radius;
    s.bands = (s.map_columns + band_columns - 1) / band_columns;
    s.chunks = (s.map_rows + chunk_rows - 1) / chunk_rows;
    s.band_width = std::min(band_columns, s.map_columns);
    return s;
}

// A chunk's rows: the pictures' bytes under one band of its rows, the five
// quantities filtered down that band's columns and then along one of its
// rows, and the bands' sums of each of its rows. The bytes are copied with a
// stride of their own because the 22 rows the columns are filtered from lie a
// whole picture row apart, which for a width of 4096 puts them all in the same
// few sets of the first-level cache.
struct ChunkRows {
    explicit ChunkRows(const MapShape& s)
        : stride(s.band_width + 2 * radius), x(stride * (chunk_rows + 2 * radius)), y(x.size()),
          down(quantities * stride), along(quantities * s.band_width), sums(chunk_rows * s.bands) {}
    std::size_t stride;
    std::vector<std::uint8_t> x, y;
    std::vector<double> down, along, sums;

    static std::size_t bytes(const MapShape& s) {
        const std::size_t stride = s.band_width + 2 * radius;
        return 2 * stride * (chunk_rows + 2 * radius) +
               (quantities * stride + quantities * s.band_width + chunk_rows * s.bands) * sizeof(double);
    }
};

// The values of map rows [first, last) in row_sums.
void sum_rows(const Kernels& k, const std::uint8_t* x, const std::uint8_t* y, const MapShape& s, std::size_t first,
              std::size_t last, std::vector<double>& row_sums) {
    ChunkRows rows(s);
    const Taps& taps = gaussian_taps();
    const std::size_t stride = rows.stride;
    for (std::size_t b = 0; b < s.bands; ++b) {
        // Map row r, column left + j is the picture's row r + radius, column
        // left + radius + j: the band's bytes start at row first, column left.
        const std::size_t left = b * band_columns, count = std::min(band_columns, s.map_columns - left);
        const std::size_t width = count + 2 * radius;
        for (std::size_t row = first; row < last + 2 * radius; ++row) {
            const std::size_t from = row * s.columns + left, to = (row - first) * stride;
            std::copy_n(x + from, width, rows.x.data() + to);
            std::copy_n(y + from, width, rows.y.data() + to);
        }
        for (std::size_t r = first; r < last; ++r) {
            const std::size_t at = (r - first + radius) * stride;
            k.filter_columns(rows.x.data() + at, rows.y.data() + at, stride, width, taps, rows.down.data(), stride);
            k.filter_row(rows.down.data(), stride, count, taps, rows.along.data(), s.band_width);
            rows.sums[(r - first) * s.bands + b] = k.sum_map(rows.along.data(), s.band_width, count);
        }
    }
    for (std::size_t r = first; r < last; ++r) {
        const double* sums = rows.sums.data() + (r - first) * s.bands;
        double row = sums[0];
        for (std::size_t b = 1; b < s.bands; ++b) row += sums[b];
        row_sums[r] = row;
    }
}

}  // namespace

Result<std::optional<double>> ssim(GreyView picture, std::span<const std::uint8_t> decoded) {
    const std::span<const std::uint8_t> input = picture.pixels;
    const int columns = picture.columns, rows = picture.rows;
    if (columns < 1 || rows < 1 || columns > 32767 || rows > 32767 ||
        input.size() != std::size_t(columns) * std::size_t(rows) || decoded.size() != input.size())
        return Failure{"the pictures are not both columns x rows"};
    if (columns < 2 * radius + 1 || rows < 2 * radius + 1) return std::optional<double>{};
    const MapShape s = map_shape(columns, rows);
    const Failure no_memory{"not enough memory for the SSIM"};
    if (!memory_available(s.map_rows * sizeof(double) + ChunkRows::bytes(s))) return no_memory;
    try {
        std::vector<double> row_sums(s.map_rows);
        const Kernels& k = kernels();
        parallel_for(s.chunks, [&](std::size_t chunk) {
            const std::size_t first = chunk * chunk_rows;
            sum_rows(k, input.data(), decoded.data(), s, first, std::min(first + chunk_rows, s.map_rows), row_sums);
        });
        double total = 0.0;
        for (double row : row_sums) total += row;
        return std::optional<double>{total / (double(s.map_rows) * double(s.map_columns))};
    } catch (const std::bad_alloc&) {
        return no_memory;
    }
}

std::string format_ssim(std::optional<double> value) {
    if (!value) return "SSIM —";
    char text[32];
    std::snprintf(text, sizeof text, "SSIM %.4f", *value);
    return text;
}
