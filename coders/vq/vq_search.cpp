// The nearest-codeword searches: the plain full search, the yardstick, and
// the fast search that gives its answers by the shortcuts described in
// vq_search_kernels.h.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>

#include "cpu_features.h"
#include "parallel.h"
#include "vq.h"
#include "vq_distance.h"
#include "vq_search_kernels.h"

namespace {

using vq_search_detail::no_index;
using vq_search_detail::SortedCodebook;

// Vectors are searched independently, this many to a chunk: some tens of
// microseconds of work at the least (one codeword, fast search), and
// hundreds of chunks for the vectors of a 4096 x 4096 picture.
constexpr std::size_t search_grain = 2048;

// The sum of a vector's bytes, exact as an integer and as a double.
double vector_sum(const std::uint8_t* x, int dimension) {
    std::int64_t sum = 0;
    for (int i = 0; i < dimension; ++i) sum += x[i];
    return static_cast<double>(sum);
}

// The bounds in SortedCodebook reason on finite sums of squares: a codeword
// with a component that is not finite or beyond 1e100 (never one that
// training makes) is left to the full search.
bool within_bounds(const std::vector<double>& codewords) {
    return std::all_of(codewords.begin(), codewords.end(), [](double c) { return std::fabs(c) <= 1e100; });
}

// Four codewords of a group, each lane summing its squares in the plain
// order; false once all four partial sums exceed the best (looked at every
// eight components: more often costs more than it saves), when the group
// cannot win.
bool group_sums_plain(const double* x, const double* c, int d, double best, double* sums) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    for (int i = 0; i < d; ++i) {
        const double* ci = c + 4 * i;
        const double d0 = x[i] - ci[0], d1 = x[i] - ci[1], d2 = x[i] - ci[2], d3 = x[i] - ci[3];
        s0 += d0 * d0;
        s1 += d1 * d1;
        s2 += d2 * d2;
        s3 += d3 * d3;
        if ((i & 7) == 7 && i + 1 < d && s0 > best && s1 > best && s2 > best && s3 > best) return false;
    }
    sums[0] = s0, sums[1] = s1, sums[2] = s2, sums[3] = s3;
    return true;
}

// The plain twin of nearest_avx2: the same outward walk over the groups,
// four codewords at a time, each distance in the definition's order. A
// partial sum never exceeds the whole (non-negative terms, rounding to
// nearest is monotone), so a group is dropped once all its partial sums
// exceed the best. Inside the key's window, a group none of whose codewords
// passes SortedCodebook::may_win is passed over without a distance.
void nearest_plain(const SortedCodebook& book, const std::uint8_t* vectors, std::size_t count, std::uint32_t* indices,
                   double* distances) {
    const int d = book.dimension;
    const int groups = book.groups;
    const std::size_t stride = std::size_t(d) * vq_search_detail::lanes;
    std::vector<double> x(static_cast<std::size_t>(d));
    for (std::size_t v = 0; v < count; ++v) {
        const std::uint8_t* bytes = vectors + v * std::size_t(d);
        for (int i = 0; i < d; ++i) x[std::size_t(i)] = double(bytes[i]);
        const double sum = vector_sum(bytes, d);
        const double spread = vq_search_detail::spread_of(bytes, d, sum);
        const int start = book.first_at_least[std::size_t(sum)];
        int up = std::min(start, book.size - 1) / vq_search_detail::lanes, down = up - 1;
        double best = std::numeric_limits<double>::infinity();
        std::uint32_t best_index = no_index;
        double limit = book.limit(best);
        const auto visit = [&](int group) {
            const std::size_t first = std::size_t(group) * vq_search_detail::lanes;
            bool any = false;
            for (std::size_t lane = 0; lane < std::size_t(vq_search_detail::lanes); ++lane)
                any = any || book.may_win(book.lane_keys[first + lane] - sum, book.lane_spreads[first + lane] - spread, limit);
            if (!any) return;
            double sums[4];
            if (!group_sums_plain(x.data(), book.interleaved.data() + std::size_t(group) * stride, d, best, sums)) return;
            bool better = false;
            for (std::size_t lane = 0; lane < std::size_t(vq_search_detail::lanes); ++lane) {
                const std::uint32_t index = book.order[first + lane];
                if (sums[lane] < best || (sums[lane] == best && index < best_index)) {
                    best = sums[lane];
                    best_index = index;
                    better = true;
                }
            }
            if (better) limit = book.limit(best);
        };
        while (up < groups || down >= 0) {
            if (up < groups) {
                if (SortedCodebook::may_reach(book.group_low[std::size_t(up)] - sum, book.key_error, limit))
                    visit(up++);
                else
                    up = groups;
            }
            if (down >= 0) {
                if (SortedCodebook::may_reach(sum - book.group_high[std::size_t(down)], book.key_error, limit))
                    visit(down--);
                else
                    down = -1;
            }
        }
        indices[v] = best_index;
        distances[v] = best;
    }
}

}  // namespace

namespace vq_search_detail {

const Kernels plain_kernels{nearest_plain};

const Kernels& kernels() { return use_avx2() ? avx2_kernels : plain_kernels; }

SortedCodebook sort_codebook(const double* codewords, int size, int dimension) {
    SortedCodebook book;
    const std::size_t d = static_cast<std::size_t>(dimension);
    book.dimension = dimension;
    book.size = size;
    book.groups = (size + lanes - 1) / lanes;
    std::vector<double> key(static_cast<std::size_t>(size));
    double largest_magnitude = 0.0;
    for (int j = 0; j < size; ++j) {
        double sum = 0.0, magnitude = 0.0;
        for (std::size_t i = 0; i < d; ++i) {
            sum += codewords[std::size_t(j) * d + i];
            magnitude += std::fabs(codewords[std::size_t(j) * d + i]);
        }
        key[std::size_t(j)] = sum;
        largest_magnitude = std::max(largest_magnitude, magnitude);
    }
    std::vector<std::uint32_t> order(static_cast<std::size_t>(size));
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return key[a] < key[b] || (key[a] == key[b] && a < b);
    });
    const std::size_t padded = static_cast<std::size_t>(book.groups) * lanes;
    book.order.assign(padded, no_index);
    book.keys.resize(static_cast<std::size_t>(size));
    book.interleaved.assign(padded * d, std::numeric_limits<double>::quiet_NaN());
    book.lane_keys.resize(padded);
    book.lane_spreads.assign(padded, std::numeric_limits<double>::infinity());
    book.group_low.resize(static_cast<std::size_t>(book.groups));
    book.group_high.resize(static_cast<std::size_t>(book.groups));
    for (std::size_t p = 0; p < static_cast<std::size_t>(size); ++p) {
        const std::uint32_t j = order[p];
        book.order[p] = j;
        book.keys[p] = key[j];
        const std::size_t group = p / lanes, lane = p % lanes;
        for (std::size_t i = 0; i < d; ++i) {
            const double c = codewords[std::size_t(j) * d + i];
            book.interleaved[(group * d + i) * lanes + lane] = c;
        }
        book.lane_spreads[p] = vq_search_detail::spread_of(codewords + std::size_t(j) * d, dimension, key[j]);
    }
    for (std::size_t p = 0; p < padded; ++p) book.lane_keys[p] = book.keys[std::min(p, static_cast<std::size_t>(size) - 1)];
    book.first_at_least.resize(255 * d + 1);
    int position = 0;
    for (std::size_t total = 0; total < book.first_at_least.size(); ++total) {
        while (position < size && book.keys[std::size_t(position)] < static_cast<double>(total)) ++position;
        book.first_at_least[total] = position;
    }
    for (std::size_t g = 0; g < static_cast<std::size_t>(book.groups); ++g) {
        book.group_low[g] = book.keys[g * lanes];
        book.group_high[g] = book.keys[std::min(g * lanes + lanes, static_cast<std::size_t>(size)) - 1];
    }
    // A key, summed in d - 1 additions, is off by at most (d - 1) 2^-53 times
    // the sum of its magnitudes; sum(x) - key, by 2^-53 of |sum(x)| + |key|
    // more. Twice the sum of both (with d + 1 for d - 1) covers them and the
    // rounding of this figure itself.
    const double unit = std::ldexp(1.0, -53);
    book.key_error = 2.0 * (dimension + 1) * unit * (255.0 * dimension + largest_magnitude);
    // With S = 255 d + the largest sum of magnitudes, which bounds the sum of
    // magnitudes of every vector and codeword: the computed mean is off by at
    // most 2^-53 S, each residual by 3 2^-53 S, their norm by sqrt(d) times
    // that, and the norm's own d squares, d - 1 additions and square root by
    // ((d + 3) / 2) 2^-53 S more: under 4 (d + 1) 2^-53 S a spread, twice that
    // for two, and twice again for what those figures leave out.
    book.spread_error = 8.0 * book.key_error;
    // A distance loses at most (d + 2) 2^-53 of itself to rounding and the
    // test in may_reach some 8 2^-53 more: (d + 16) 2^-50 is more than four
    // times both.
    book.margin = (dimension + 16) * std::ldexp(1.0, -50);
    return book;
}

}  // namespace vq_search_detail

void vq_nearest_full_into(std::span<const std::uint8_t> vectors, const VqCodebook& codebook, VqAssignment& assignment) {
    const int dimension = codebook.dimension;
    const int size = codebook.size();
    if (dimension == 0 || size == 0) {
        assignment = {};
        return;
    }
    const std::size_t count = vectors.size() / static_cast<std::size_t>(dimension);
    assignment.indices.resize(count);
    assignment.distances.resize(count);
    parallel_ranges(count, search_grain, [&](std::size_t begin, std::size_t end) {
        for (std::size_t v = begin; v < end; ++v) {
            const std::uint8_t* x = vectors.data() + v * static_cast<std::size_t>(dimension);
            std::uint32_t best = 0;
            double best_distance = vq_distance(x, codebook.codewords.data(), dimension);
            for (int j = 1; j < size; ++j) {
                const double d =
                    vq_distance(x, codebook.codewords.data() + static_cast<std::size_t>(j) * dimension, dimension);
                if (d < best_distance) {
                    best_distance = d;
                    best = static_cast<std::uint32_t>(j);
                }
            }
            assignment.indices[v] = best;
            assignment.distances[v] = best_distance;
        }
    });
}

VqAssignment vq_nearest_full(std::span<const std::uint8_t> vectors, const VqCodebook& codebook) {
    VqAssignment assignment;
    vq_nearest_full_into(vectors, codebook, assignment);
    return assignment;
}

void vq_nearest_into(std::span<const std::uint8_t> vectors, const VqCodebook& codebook, VqAssignment& assignment) {
    const int dimension = codebook.dimension;
    const int size = codebook.size();
    if (dimension == 0 || size == 0 || !within_bounds(codebook.codewords))
        return vq_nearest_full_into(vectors, codebook, assignment);
    const SortedCodebook book = vq_search_detail::sort_codebook(codebook.codewords.data(), size, dimension);
    const std::size_t count = vectors.size() / static_cast<std::size_t>(dimension);
    assignment.indices.resize(count);
    assignment.distances.resize(count);
    const vq_search_detail::Kernels& k = vq_search_detail::kernels();
    parallel_ranges(count, search_grain, [&](std::size_t begin, std::size_t end) {
        const std::uint8_t* first = vectors.data() + begin * static_cast<std::size_t>(dimension);
        k.nearest(book, first, end - begin, assignment.indices.data() + begin, assignment.distances.data() + begin);
    });
}

VqAssignment vq_nearest(std::span<const std::uint8_t> vectors, const VqCodebook& codebook) {
    VqAssignment assignment;
    vq_nearest_into(vectors, codebook, assignment);
    return assignment;
}
