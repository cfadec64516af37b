// The DPCM coder's quantiser as its inner loops use it, shared by the row
// coder (dpcm_code.cpp) and the vector-lane coder (dpcm_lanes.cpp).
#pragma once

#include <array>
#include <cmath>
#include <emmintrin.h>
#include <limits>
#include <span>
#include <vector>

#include "dpcm_tables.h"

namespace dpcm_detail {

// The quantiser scaled to the image: levels Y_q for every index a flipped bit
// can make (those from L on repeat level L - 1), and thresholds laid out for a
// branch-free binary search (S[0] = -inf, S[j] = T_j, S[j >= L] = +inf).
struct ScaledQuantiser {
    std::array<double, dpcm_max_levels> level{};
    std::array<double, dpcm_max_levels> threshold{};
    int levels = 0;

    ScaledQuantiser(std::span<const DpcmLevel> table, double sigma) : levels(int(table.size())) {
        for (int k = 0; k < dpcm_max_levels; ++k) {
            level[std::size_t(k)] = sigma * table[std::size_t(std::min(k, levels - 1))].level;
            threshold[std::size_t(k)] = k == 0            ? -std::numeric_limits<double>::infinity()
                                        : k < levels      ? sigma * table[std::size_t(k)].threshold
                                                          : std::numeric_limits<double>::infinity();
        }
    }

    // The number of thresholds T_1..T_(L-1) at or below e, by a binary
    // search without branches (a branch here would be a coin toss).
    int index(double e) const {
        int q = 0;
        for (int step = dpcm_max_levels / 2; step > 0; step /= 2)
            q += int(threshold[std::size_t(q + step)] <= e) * step;
        return q;
    }
};

// The same index in one look-up: the errors' line is cut into cells narrower
// than half the smallest gap between thresholds, so that a cell, widened by a
// quarter cell on each side, holds at most one threshold. A cell keeps the
// number of thresholds below its widened start and the one inside it (or
// +inf); the index is that number plus one if e reaches the threshold. The
// cell is found with double arithmetic whose rounding is far below the
// widening, and the comparison with the threshold is exact, so the index is
// always the search's. Errors beyond the cells fall into the end cells, which
// hold no threshold.
struct CellQuantiser {
    struct Cell {
        double threshold;
        int below;
    };
    std::vector<Cell> cells;
    double start = 0, scale = 0, last = 0;  // last: the index of the last cell
    bool usable = false;

    explicit CellQuantiser(const ScaledQuantiser& q) {
        if (q.levels < 2) return;
        double gap = std::numeric_limits<double>::infinity();
        for (int j = 2; j < q.levels; ++j) gap = std::min(gap, q.threshold[std::size_t(j)] - q.threshold[std::size_t(j - 1)]);
        const double first = q.threshold[1], final = q.threshold[std::size_t(q.levels - 1)];
        const double width = q.levels > 2 ? gap / 2 : 1.0;
        const double count = (final - first) / width + 4;
        if (!(width > 0) || count > 1 << 16) return;
        start = first - 2 * width;
        scale = 1 / width;
        cells.resize(std::size_t(count));
        last = double(cells.size() - 1);
        const double margin = width / 4;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const double from = start + double(c) * width - margin, to = start + double(c + 1) * width + margin;
            Cell cell{std::numeric_limits<double>::infinity(), 0};
            for (int j = 1; j < q.levels; ++j) {
                const double t = q.threshold[std::size_t(j)];
                if (t < from) ++cell.below;
                else if (t < to) cell.threshold = t;
            }
            cells[c] = cell;
        }
        usable = true;
    }

    int index(double e) const { return index(e, (e - start) * scale); }

    // `scaled` is (e - start) * scale, or any value within a tenth of a cell
    // of it: the cell need not be found exactly, only the comparison is.
    int index(double e, double scaled) const {
        const double low = scaled > 0.0 ? scaled : 0.0;
        const Cell& cell = cells[std::size_t(low < last ? low : last)];
        return cell.below + int(cell.threshold <= e);
    }
};

// 0 below 0, 255 above 255, with the processor's max and min: no branches.
// It differs from "x < 0 ? 0 : x" only in giving +0 for -0, which no result
// can tell apart (it is truncated to 0, or it meets a non-zero term in every
// sum it enters).
inline double clip(double x) {
    const __m128d low = _mm_max_sd(_mm_set_sd(x), _mm_setzero_pd());
    return _mm_cvtsd_f64(_mm_min_sd(low, _mm_set_sd(255.0)));
}

// Where the error's cell lies, from quantities known before the left
// neighbour: (x - R - start) * scale - (c_L * scale) * n_L. It is the cell
// position of e = x - (c_L n_L + R) up to rounding, but it leaves the chain
// from one pixel to the next shorter; the exact e decides in the cell.
struct CellGuess {
    double start, scale, left_scale;
};

}  // namespace dpcm_detail
