// The nearest-codeword searches: the plain full search, the yardstick, and
// the fast search that gives its answers by the shortcuts described in
// vq_search_kernels.h.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>

#include "cpu_features.h"
#include "vq.h"
#include "vq_search_kernels.h"

namespace {

using vq_search_detail::no_index;
using vq_search_detail::SortedCodebook;

double distance(const std::uint8_t* x, const double* c, int dimension) {
    double sum = 0.0;
    for (int i = 0; i < dimension; ++i) {
        const double difference = static_cast<double>(x[i]) - c[i];
        sum += difference * difference;
    }
    return sum;
}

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

// The plain twin of nearest_avx2: the same outward walk, codeword by
// codeword, each distance in the definition's order. A partial sum never
// exceeds the whole (non-negative terms, rounding to nearest is monotone),
// so a codeword is dropped as soon as its partial sum exceeds the best.
void nearest_plain(const SortedCodebook& book, const std::uint8_t* vectors, std::size_t count, std::uint32_t* indices,
                   double* distances) {
    const int d = book.dimension;
    const int size = book.size;
    const auto keys_end = book.keys.begin() + size;
    for (std::size_t v = 0; v < count; ++v) {
        const std::uint8_t* x = vectors + v * static_cast<std::size_t>(d);
        const double sum = vector_sum(x, d);
        const int start = static_cast<int>(std::lower_bound(book.keys.begin(), keys_end, sum) - book.keys.begin());
        double best = std::numeric_limits<double>::infinity();
        std::uint32_t best_index = no_index;
        double limit = book.limit(best);
        const auto consider = [&](int position) {
            const double* c = book.rows.data() + static_cast<std::size_t>(position) * d;
            double partial = 0.0;
            for (int i = 0; i < d; ++i) {
                const double difference = static_cast<double>(x[i]) - c[i];
                partial += difference * difference;
                if ((i & 3) == 3 && partial > best) return;
            }
            const std::uint32_t index = book.order[static_cast<std::size_t>(position)];
            if (partial < best || (partial == best && index < best_index)) {
                best = partial;
                best_index = index;
                limit = book.limit(best);
            }
        };
        int up = start, down = start - 1;
        while (up < size || down >= 0) {
            if (up < size) {
                if (SortedCodebook::may_reach(book.keys[std::size_t(up)] - sum, book.key_error, limit))
                    consider(up++);
                else
                    up = size;
            }
            if (down >= 0) {
                if (SortedCodebook::may_reach(sum - book.keys[std::size_t(down)], book.key_error, limit))
                    consider(down--);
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
    book.rows.resize(static_cast<std::size_t>(size) * d);
    book.interleaved.assign(padded * d, std::numeric_limits<double>::quiet_NaN());
    book.group_low.resize(static_cast<std::size_t>(book.groups));
    book.group_high.resize(static_cast<std::size_t>(book.groups));
    for (std::size_t p = 0; p < static_cast<std::size_t>(size); ++p) {
        const std::uint32_t j = order[p];
        book.order[p] = j;
        book.keys[p] = key[j];
        const std::size_t group = p / lanes, lane = p % lanes;
        for (std::size_t i = 0; i < d; ++i) {
            const double c = codewords[std::size_t(j) * d + i];
            book.rows[p * d + i] = c;
            book.interleaved[(group * d + i) * lanes + lane] = c;
        }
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
    // A distance loses at most (d + 2) 2^-53 of itself to rounding and the
    // test in may_reach some 8 2^-53 more: (d + 16) 2^-50 is more than four
    // times both.
    book.margin = (dimension + 16) * std::ldexp(1.0, -50);
    return book;
}

}  // namespace vq_search_detail

VqAssignment vq_nearest_full(std::span<const std::uint8_t> vectors, const VqCodebook& codebook) {
    VqAssignment assignment;
    const int dimension = codebook.dimension;
    const int size = codebook.size();
    if (dimension == 0 || size == 0) return assignment;
    const std::size_t count = vectors.size() / static_cast<std::size_t>(dimension);
    assignment.indices.resize(count);
    assignment.distances.resize(count);
    for (std::size_t v = 0; v < count; ++v) {
        const std::uint8_t* x = vectors.data() + v * static_cast<std::size_t>(dimension);
        std::uint32_t best = 0;
        double best_distance = distance(x, codebook.codewords.data(), dimension);
        for (int j = 1; j < size; ++j) {
            const double d = distance(x, codebook.codewords.data() + static_cast<std::size_t>(j) * dimension, dimension);
            if (d < best_distance) {
                best_distance = d;
                best = static_cast<std::uint32_t>(j);
            }
        }
        assignment.indices[v] = best;
        assignment.distances[v] = best_distance;
    }
    return assignment;
}

VqAssignment vq_nearest(std::span<const std::uint8_t> vectors, const VqCodebook& codebook) {
    const int dimension = codebook.dimension;
    const int size = codebook.size();
    if (dimension == 0 || size == 0 || !within_bounds(codebook.codewords)) return vq_nearest_full(vectors, codebook);
    const SortedCodebook book = vq_search_detail::sort_codebook(codebook.codewords.data(), size, dimension);
    VqAssignment assignment;
    const std::size_t count = vectors.size() / static_cast<std::size_t>(dimension);
    assignment.indices.resize(count);
    assignment.distances.resize(count);
    if (use_avx2())
        vq_search_detail::nearest_avx2(book, vectors.data(), count, assignment.indices.data(), assignment.distances.data());
    else
        nearest_plain(book, vectors.data(), count, assignment.indices.data(), assignment.distances.data());
    return assignment;
}
