#include "subsample.h"

#include "cpu_features.h"
#include "fresh_buffers.h"
#include "parallel.h"
#include "subsample_avx2.h"
#include "subsample_kernels.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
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
void filter_outputs_from(const double* const* lines, int half, const double* h, int from, int count, Out* out) {
    for (int o = from; o < count; ++o) {
        double sum = h[half] * lines[half][o] + 0.5;
        for (int i = 0; i < half; ++i) sum = sum + h[i] * (lines[2 * half - i][o] + lines[i][o]);
        out[o] = clamped<Out>(sum);
    }
}

void filter_outputs_plain(const double* const* lines, int half, const double* h, int count, std::uint8_t* out) {
    filter_outputs_from(lines, half, h, 0, count, out);
}

// The AVX2 kernel's whole blocks of outputs, then the plain loop on the rest.
void filter_outputs_blocks_avx2(const double* const* lines, int half, const double* h, int count,
                                std::uint8_t* out) {
    const int done = filter_outputs_avx2(lines, half, h, count, out);
    filter_outputs_from(lines, half, h, done, count, out);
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

// The plain twin of fill_two_phases_avx2.
void fill_two_phases_plain(const std::uint8_t* row, int columns, int length, double* even, double* odd) {
    fill_phase_steps(row, columns, 2, 0, length, even);
    fill_phase_steps(row, columns, 2, 1, length, odd);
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

// A row of horizontal results, kept as bytes between the passes, as the
// doubles the vertical pass reads.
[[gnu::always_inline]] inline void widen_steps(const std::uint8_t* bytes, int count, double* line) {
    for (int j = 0; j < count; ++j) line[j] = bytes[j];
}

void widen_plain(const std::uint8_t* bytes, int count, double* line) { widen_steps(bytes, count, line); }

__attribute__((target("avx2"))) void widen_avx2(const std::uint8_t* bytes, int count, double* line) {
    widen_steps(bytes, count, line);
}

}  // namespace

namespace subsample_detail {

const Kernels plain_kernels{filter_outputs_plain, fill_phase_plain, fill_two_phases_plain, spread_plain, widen_plain};
const Kernels avx2_kernels{filter_outputs_blocks_avx2, fill_phase_avx2, fill_two_phases_avx2, spread_avx2, widen_avx2};

const Kernels& kernels() { return use_avx2() ? avx2_kernels : plain_kernels; }

}  // namespace subsample_detail

namespace {

// Image rows per chunk of a parallel pass: about 64 K pixels, so that 4096
// columns make chunks of 16 rows and an image of 256 x 256 is one chunk.
int rows_per_chunk(int columns) { return std::max(1, (1 << 16) / std::max(1, columns)); }

// Scratch of one thread, reused from chunk to chunk and run to run.
thread_local std::vector<double> phase_scratch, ring_scratch;
thread_local std::vector<std::uint8_t> lattice_scratch;

Failure no_memory() { return Failure{"not enough memory for the coder"}; }

// Every block, whole or cut by the edge, shows its kept sample: the first row
// of block row q is spread out from the samples, the others are copies of it.
void fill_block_row(std::span<std::uint8_t> image, int columns, int rows, int c, int q, const std::uint8_t* samples) {
    std::uint8_t* first = image.data() + std::size_t(q * c) * columns;
    kernels().spread(samples, columns, c, first);
    for (int y = q * c + 1; y < std::min(rows, q * c + c); ++y)
        std::copy_n(first, columns, image.data() + std::size_t(y) * columns);
}

}  // namespace

Result<std::vector<std::uint8_t>> subsample_image(GreyView picture, int factor, int taps, PrefilterWindow window) {
    std::vector<std::uint8_t> subsampled;
    try {
        resize_fresh_buffers({&subsampled}, picture.pixels.size());
    } catch (const std::bad_alloc&) {
        return no_memory();
    }
    TRY(subsample_image_into(picture, subsampled, factor, taps, window));
    return subsampled;
}

Result<void> subsample_image_into(GreyView picture, std::span<std::uint8_t> subsampled, int factor, int taps,
                                  PrefilterWindow window) try {
    const std::span<const std::uint8_t> image = picture.pixels;
    const int columns = picture.columns, rows = picture.rows;
    const int c = factor;
    const int kept_columns = (columns + c - 1) / c, kept_rows = (rows + c - 1) / c;
    // The vertical pass goes over bands of kept rows (block rows) of about
    // four chunks of image rows: a band widens the horizontal results of
    // 2 half rows that its neighbours widen too, which longer bands make rare.
    const int band = std::max(1, 4 * rows_per_chunk(columns) / c);
    auto each_band = [&](auto&& body) {
        parallel_ranges(std::size_t(kept_rows), std::size_t(band),
                        [&](std::size_t first, std::size_t end) { body(int(first), int(end)); });
    };

    if (taps == 0) {
        each_band([&](int first, int end) {
            lattice_scratch.resize(std::size_t(kept_columns));
            std::uint8_t* samples = lattice_scratch.data();
            const int step = c, count = kept_columns;
            for (int q = first; q < end; ++q) {
                const std::uint8_t* row = image.data() + std::size_t(q * c) * columns;
                for (int j = 0; j < count; ++j) samples[j] = row[std::size_t(j * step)];
                fill_block_row(subsampled, columns, rows, c, q, samples);
            }
        });
        return {};
    }

    const std::vector<double> h = design_prefilter(taps, 0.5 / c, window);
    const int half = taps / 2;
    const int window_rows = 2 * half + 1;
    const Kernels& k = kernels();

    // Horizontal pass, over the rows: the kept columns of every row some kept
    // row's filter reaches (rows q c - half .. q c + half), into `horizontal`.
    // The results are whole numbers 0..255, so bytes hold them exactly. A row
    // is split into its c phases (the samples at p = m c + phase), with black
    // beyond the ends, so that sample p + d of output p = j c lies at
    // phase[(j c + d) mod c][(j c + d) div c] — contiguous in j.
    // Left uncleared (the chunks touch its pages first, each its own); rows
    // no kept row reaches are never read.
    const auto horizontal = std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(rows) * std::size_t(kept_columns));
    {
        const int padding = (half + c - 1) / c + 1;
        const int phase_length = kept_columns + 2 * padding;
        std::vector<std::ptrdiff_t> line_offsets(static_cast<std::size_t>(window_rows));
        std::vector<bool> used(std::size_t(c), false);  // only the phases some tap reads are filled
        for (int k = -half; k <= half; ++k) {
            const int phase = ((k % c) + c) % c;
            const int shift = (k - phase) / c;  // floor(k / c)
            used[std::size_t(phase)] = true;
            line_offsets[std::size_t(k + half)] = std::ptrdiff_t(phase) * phase_length + padding + shift;
        }
        auto reached = [&](int y) {
            const int below = y / c;  // the kept row at or above y, and the one after it
            return y - below * c <= half || (below + 1 < kept_rows && (below + 1) * c - y <= half);
        };
        const bool both_phases_at_once = c == 2 && used[0] && used[1];
        parallel_ranges(std::size_t(rows), std::size_t(rows_per_chunk(columns)), [&](std::size_t first, std::size_t end) {
            // The padding must be black; the rest is written for every row.
            phase_scratch.assign(std::size_t(c) * std::size_t(phase_length), 0.0);
            double* phases = phase_scratch.data();
            std::vector<const double*> lines(static_cast<std::size_t>(window_rows));
            for (std::size_t k = 0; k < lines.size(); ++k) lines[k] = phases + line_offsets[k];
            for (int y = int(first); y < int(end); ++y) {
                if (!reached(y)) continue;
                const std::uint8_t* row = image.data() + std::size_t(y) * columns;
                if (both_phases_at_once)
                    k.fill_two_phases(row, columns, kept_columns, phases + padding, phases + phase_length + padding);
                else
                    for (int phase = 0; phase < c; ++phase)
                        if (used[std::size_t(phase)])
                            k.fill_phase(row, columns, c, phase, kept_columns,
                                         phases + std::size_t(phase) * phase_length + padding);
                k.filter_outputs(lines.data(), half, h.data(), kept_columns,
                                 horizontal.get() + std::size_t(y) * kept_columns);
            }
        });
    }

    // Vertical pass, over bands of kept rows: kept row q reads the horizontal
    // results of rows q c - half .. q c + half, widened to doubles when first
    // needed into a ring of 2 half + 1 rows (a band widens the rows it shares
    // with its neighbours again); rows beyond the image are black. Each kept
    // row is then spread over its block row.
    const std::vector<double> black(std::size_t(kept_columns), 0.0);
    each_band([&](int first, int end) {
        ring_scratch.resize(std::size_t(window_rows) * std::size_t(kept_columns));
        lattice_scratch.resize(std::size_t(kept_columns));
        double* ring = ring_scratch.data();
        std::vector<const double*> column_lines(static_cast<std::size_t>(window_rows));
        int made = -1;  // the last row whose results are in the ring
        for (int q = first; q < end; ++q) {
            const int centre = q * c;
            for (int y = std::max(made + 1, centre - half); y <= std::min(rows - 1, centre + half); ++y)
                k.widen(horizontal.get() + std::size_t(y) * kept_columns, kept_columns,
                        ring + std::size_t(y % window_rows) * kept_columns);
            made = std::max(made, std::min(rows - 1, centre + half));
            for (int k = -half; k <= half; ++k) {
                const int y = centre + k;
                column_lines[std::size_t(k + half)] =
                    y < 0 || y >= rows ? black.data() : ring + std::size_t(y % window_rows) * kept_columns;
            }
            k.filter_outputs(column_lines.data(), half, h.data(), kept_columns, lattice_scratch.data());
            fill_block_row(subsampled, columns, rows, c, q, lattice_scratch.data());
        }
    });
    return {};
} catch (const std::bad_alloc&) {
    return no_memory();
}
