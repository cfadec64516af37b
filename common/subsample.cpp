#include "subsample.h"

#include "cpu_features.h"
#include "subsample_avx2.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace subsample_detail;

namespace {

// `count` independent outputs at once: output o takes its samples from
// lines[k][o], k = 0..2 half, the centre at k = half. Every output is
// accumulated in the fixed order, pair after pair of taps. The results are
// written as the bytes they are, or as those bytes' values in doubles for the
// pass that reads them again.
template <class Out>
inline Out clamped(double v) {
    return Out(int(v < 0.0 ? 0.0 : (v > 255.0 ? 255.0 : v)));
}

template <class Out>
void filter_outputs_plain(const double* const* lines, int half, const double* h, int from, int count, Out* out) {
    for (int o = from; o < count; ++o) {
        double sum = h[half] * lines[half][o] + 0.5;
        for (int i = 0; i < half; ++i) sum = sum + h[i] * (lines[2 * half - i][o] + lines[i][o]);
        out[o] = clamped<Out>(sum);
    }
}

template <class Out>
void filter_outputs(const double* const* lines, int half, const double* h, int count, Out* out) {
    const int done = use_avx2() ? filter_outputs_avx2(lines, half, h, count, out) : 0;
    filter_outputs_plain(lines, half, h, done, count, out);
}

// The samples x = phase, phase + c, ... of a row as doubles, black past the
// right edge up to `length` samples.
[[gnu::always_inline]] inline void fill_phase_steps(const std::uint8_t* row, int columns, int c, int phase, int length,
                                                    double* line) {
    int m = 0;
    if (c == 2) {
        for (; 2 * m + phase < columns; ++m) line[m] = row[2 * m + phase];
    } else {
        for (int x = phase; x < columns; x += c, ++m) line[m] = row[x];
    }
    for (; m < length; ++m) line[m] = 0.0;
}

// This loop and spread's are compiled twice, the second time for AVX2, which
// the compiler vectorises; the same operations give the same bytes.
void fill_phase_plain(const std::uint8_t* row, int columns, int c, int phase, int length, double* line) {
    fill_phase_steps(row, columns, c, phase, length, line);
}

__attribute__((target("avx2"))) void fill_phase_avx2(const std::uint8_t* row, int columns, int c, int phase,
                                                     int length, double* line) {
    fill_phase_steps(row, columns, c, phase, length, line);
}

void fill_phase(const std::uint8_t* row, int columns, int c, int phase, int length, double* line) {
    if (use_avx2())
        fill_phase_avx2(row, columns, c, phase, length, line);
    else
        fill_phase_plain(row, columns, c, phase, length, line);
}

// A row of blocks: each kept sample repeated c times.
[[gnu::always_inline]] inline void spread_steps(const std::uint8_t* samples, int columns, int c, std::uint8_t* row) {
    if (c == 2) {
        const int pairs = columns / 2;
        for (int j = 0; j < pairs; ++j) {
            const std::uint16_t both = std::uint16_t(samples[j] * 0x0101u);
            std::memcpy(row + 2 * j, &both, 2);
        }
        if (columns % 2) row[columns - 1] = samples[pairs];
        return;
    }
    if (c >= 8) {
        for (int j = 0, x = 0; x < columns; ++j, x += c) std::memset(row + x, samples[j], std::size_t(std::min(c, columns - x)));
        return;
    }
    for (int x = 0, j = 0, t = 0; x < columns; ++x) {
        row[x] = samples[j];
        if (++t == c) {
            t = 0;
            ++j;
        }
    }
}

void spread_plain(const std::uint8_t* samples, int columns, int c, std::uint8_t* row) {
    spread_steps(samples, columns, c, row);
}

__attribute__((target("avx2"))) void spread_avx2(const std::uint8_t* samples, int columns, int c, std::uint8_t* row) {
    spread_steps(samples, columns, c, row);
}

void spread(const std::uint8_t* samples, int columns, int c, std::uint8_t* row) {
    if (use_avx2())
        spread_avx2(samples, columns, c, row);
    else
        spread_plain(samples, columns, c, row);
}

}  // namespace

void subsample_image(std::span<std::uint8_t> image, int columns, int rows, int factor, int taps,
                     PrefilterWindow window) {
    const int c = factor;
    const int kept_columns = (columns + c - 1) / c, kept_rows = (rows + c - 1) / c;
    // The kept lattice, kept_rows x kept_columns.
    std::vector<std::uint8_t> lattice(std::size_t(kept_rows) * std::size_t(kept_columns));

    if (taps == 0) {
        for (int q = 0; q < kept_rows; ++q)
            for (int j = 0; j < kept_columns; ++j)
                lattice[std::size_t(q) * kept_columns + j] = image[std::size_t(q * c) * columns + std::size_t(j * c)];
    } else {
        const std::vector<double> h = design_prefilter(taps, 0.5 / c, window);
        const int half = taps / 2;

        // Horizontal pass: the kept columns of every row. A row is split into
        // its c phases (the samples at p = m c + phase), with black beyond
        // the ends, so that sample p + d of output p = j c lies at
        // phase[(j c + d) mod c][(j c + d) div c] — contiguous in j.
        const int padding = (half + c - 1) / c + 1;
        const int phase_length = kept_columns + 2 * padding;
        std::vector<double> phases(std::size_t(c) * std::size_t(phase_length), 0.0);
        std::vector<const double*> lines(std::size_t(2 * half + 1));
        std::vector<bool> used(std::size_t(c), false);  // only the phases some tap reads are filled
        for (int k = -half; k <= half; ++k) {
            const int phase = ((k % c) + c) % c;
            const int shift = (k - phase) / c;  // floor(k / c)
            used[std::size_t(phase)] = true;
            lines[std::size_t(k + half)] = phases.data() + std::size_t(phase) * phase_length + padding + shift;
        }

        // The vertical pass reads the horizontal results of rows q c - half ..
        // q c + half for kept row q. They are made when first needed, into a
        // ring of 2 half + 1 rows; rows beyond the image are black, and rows
        // no kept row reaches (when c is larger than the filter) are never made.
        const int window = 2 * half + 1;
        std::vector<double> ring(std::size_t(window) * kept_columns);
        const std::vector<double> black(std::size_t(kept_columns), 0.0);
        int made = -1;  // the last row whose horizontal results are in the ring
        const bool both_phases_at_once = c == 2 && used[0] && used[1] && use_avx2();
        auto horizontal_row = [&](int y) {
            const std::uint8_t* row = image.data() + std::size_t(y) * columns;
            if (both_phases_at_once)
                fill_two_phases_avx2(row, columns, kept_columns, phases.data() + padding,
                                     phases.data() + phase_length + padding);
            else
                for (int phase = 0; phase < c; ++phase)
                    if (used[std::size_t(phase)])
                        fill_phase(row, columns, c, phase, kept_columns,
                                   phases.data() + std::size_t(phase) * phase_length + padding);
            filter_outputs(lines.data(), half, h.data(), kept_columns,
                           ring.data() + std::size_t(y % window) * kept_columns);
        };
        std::vector<const double*> column_lines(static_cast<std::size_t>(window));
        for (int q = 0; q < kept_rows; ++q) {
            const int centre = q * c;
            for (int y = std::max(made + 1, centre - half); y <= std::min(rows - 1, centre + half); ++y) horizontal_row(y);
            made = std::max(made, std::min(rows - 1, centre + half));
            for (int k = -half; k <= half; ++k) {
                const int y = centre + k;
                column_lines[std::size_t(k + half)] =
                    y < 0 || y >= rows ? black.data() : ring.data() + std::size_t(y % window) * kept_columns;
            }
            filter_outputs(column_lines.data(), half, h.data(), kept_columns,
                           lattice.data() + std::size_t(q) * kept_columns);
        }
    }

    // Every block, whole or cut by the edge, shows its kept sample: the first
    // row of a block row is spread out, the others are copies of it.
    for (int q = 0; q < kept_rows; ++q) {
        const std::uint8_t* samples = lattice.data() + std::size_t(q) * kept_columns;
        std::uint8_t* first = image.data() + std::size_t(q * c) * columns;
        spread(samples, columns, c, first);
        for (int y = q * c + 1; y < std::min(rows, q * c + c); ++y)
            std::copy_n(first, columns, image.data() + std::size_t(y) * columns);
    }
}
