// The fast nearest-codeword search's inner parts (vq_search.cpp, plain; the
// AVX2 twin in vq_search_avx2.cpp).
//
// The codewords are sorted by their key, the sum of their components. By
// Cauchy-Schwarz, d(x, c) >= (sum(x) - key(c))^2 / d, so a vector's search
// starts at the codewords whose keys lie nearest its own sum and goes outward
// on both sides, each side ending where the key alone shows that no codeword
// beyond can come as near as the best found so far. The rounding of every
// step is allowed for (see SortedCodebook::may_reach): a codeword is passed
// over only when its computed distance is certainly larger than the best
// one's, never when it could equal it, so ties are decided as the full search
// decides them: the least distance, then the lowest index.
//
// A second bound sorts out codewords inside that window. With x_perp =
// x - (sum(x) / d) (1, ..., 1), the part of x at right angles to the
// diagonal, d(x, c) = (sum(x) - key(c))^2 / d + |x_perp - c_perp|^2, and the
// triangle inequality gives d(x, c) >= (sum(x) - key(c))^2 / d +
// (|x_perp| - |c_perp|)^2: a codeword whose spread |c_perp| is far from the
// vector's cannot win (see SortedCodebook::may_win). The plain path passes
// over a group none of whose codewords can; on the AVX2 path the test cost
// more than the distances it saved.
//
// The codewords lie in groups of four consecutive sorted positions, the
// components of a group interleaved (component i of its four codewords side
// by side), so that four lanes (AVX2, or four plain sums that no chain of
// additions holds up) each sum one codeword's squares in the plain order and
// give the plain bits; the last group is padded with NaN
// components, whose distance never wins a comparison.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "aligned_buffer.h"

namespace vq_search_detail {

constexpr int lanes = 4;
constexpr std::uint32_t no_index = 0xFFFFFFFFu;

struct SortedCodebook {
    int dimension = 0;
    int size = 0;
    int groups = 0;                     // ceil(size / 4)
    std::vector<double> keys;           // by sorted position
    std::vector<std::uint32_t> order;   // the codeword index at each sorted position (padded: no_index)
    AlignedVector<double> interleaved;  // groups x dimension x 4, 32-byte aligned
    std::vector<int> first_at_least;    // for each sum 0 ... 255 d of a vector: the first position whose key is >= it
    std::vector<double> group_low;      // the least key of each group
    std::vector<double> group_high;     // the largest key of each group
    std::vector<double> lane_keys;      // groups x 4: the keys, group by group (padded: the last key)
    std::vector<double> lane_spreads;   // groups x 4: |c_perp| (padded: +infinity, never within reach)
    double key_error = 0.0;  // bounds the rounding in key(c) and in sum(x) - key(c)
    double spread_error = 0.0;  // bounds the rounding in |x_perp| and |c_perp| together
    double margin = 0.0;     // bounds the relative rounding of a distance and of the bound

    // The bound's threshold for a best distance found so far: a codeword
    // whose key lies further than this from the vector's sum (see may_reach)
    // cannot come as near.
    double limit(double best) const {
        // Every quantity here is >= 0 and every operation rounds by at most
        // one relative unit, which `margin` covers many times over; 1e-300
        // covers the absolute error of squares that fall below the normal
        // range (at most 2^-1075 each, d of them).
        return static_cast<double>(dimension) * (best * (1.0 + margin) + 1e-300) * (1.0 + margin);
    }

    // Whether a codeword whose key lies `gap` from the vector's sum (in
    // either direction, as computed) could have a computed distance <= the
    // best one, whose limit() is given. Why a false answer is safe: the exact
    // |sum(x) - key(c)| is at least gap - key_error; squared and over d it
    // is at most the exact distance (Cauchy-Schwarz), and the computed
    // distance is at least the exact one times (1 - (d + 2) 2^-53) less
    // d 2^-1075 (d subtractions, squares and additions of non-negative
    // terms, each rounding once). The margins in limit() exceed those losses
    // together with the rounding of this test itself, so when the test says
    // no, the computed distance is strictly larger than the best.
    static bool may_reach(double gap, double key_error, double limit) {
        const double g = gap - key_error;
        return !(g > 0.0 && g * g > limit);
    }

    // Whether one codeword, `key_gap` from the vector's sum and `spread_gap`
    // from its spread (both as computed, either sign), could have a computed
    // distance <= the best one. As in may_reach, with the second term: the
    // exact |x_perp| - |c_perp| is at least |spread_gap| - spread_error, and
    // d d(x, c) >= (sum(x) - key(c))^2 + d (|x_perp| - |c_perp|)^2; the
    // few more roundings of this test are well within limit()'s margins.
    bool may_win(double key_gap, double spread_gap, double limit) const {
        const double g = std::fabs(key_gap) - key_error;
        const double h = std::fabs(spread_gap) - spread_error;
        const double a = g > 0.0 ? g * g : 0.0;
        const double b = h > 0.0 ? h * h : 0.0;
        return !(a + static_cast<double>(dimension) * b > limit);
    }
};

// |v_perp| of d components whose sum (as computed) is `sum`: the square root
// of the sum of (v_i - sum / d)^2.
template <class Component>
double spread_of(const Component* v, int d, double sum) {
    const double mean = sum / static_cast<double>(d);
    double squares = 0.0;
    for (int i = 0; i < d; ++i) {
        const double r = static_cast<double>(v[i]) - mean;
        squares += r * r;
    }
    return std::sqrt(squares);
}

// Sorts and lays out the codebook; cheap beside one search over a training
// set (M log M and M d).
SortedCodebook sort_codebook(const double* codewords, int size, int dimension);

// The search's kernel, plain (vq_search.cpp) and AVX2 (vq_search_avx2.cpp),
// one table each, chosen once for the processor.
struct Kernels {
    // The nearest codeword of `count` vectors of codebook.dimension bytes
    // each: its index and its distance, ties to the lower index.
    void (*nearest)(const SortedCodebook& codebook, const std::uint8_t* vectors, std::size_t count,
                    std::uint32_t* indices, double* distances);
};

extern const Kernels plain_kernels;
extern const Kernels avx2_kernels;  // taken only where kernels() chooses it

// The processor's fastest kernels, the plain ones where the plain path is forced.
const Kernels& kernels();

}  // namespace vq_search_detail
