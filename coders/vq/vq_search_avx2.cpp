#include <immintrin.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "vq_search_kernels.h"

namespace vq_search_detail {

namespace {

// The vector's search state: the best codeword so far and its bound.
struct Best {
    double distance = std::numeric_limits<double>::infinity();
    std::uint32_t index = no_index;
    double limit = std::numeric_limits<double>::infinity();
};

// Takes a group's four distances: a lane wins with a smaller distance, or
// the same one and a lower index (the groups are not visited in index order).
__attribute__((target("avx2"))) inline void offer_avx2(const SortedCodebook& book, int group, __m256d sums, Best& best) {
    const int close = _mm256_movemask_pd(_mm256_cmp_pd(sums, _mm256_set1_pd(best.distance), _CMP_LE_OQ));
    if (close == 0) return;
    alignas(32) double lane_sums[lanes];
    _mm256_store_pd(lane_sums, sums);
    for (int lane = 0; lane < lanes; ++lane) {
        if (!(close >> lane & 1)) continue;
        const double distance = lane_sums[lane];
        const std::uint32_t index = book.order[std::size_t(group) * lanes + std::size_t(lane)];
        if (distance < best.distance || (distance == best.distance && index < best.index)) {
            best.distance = distance;
            best.index = index;
        }
    }
    best.limit = book.limit(best.distance);
}

// Four codewords' distances, each lane summing its squares with i ascending
// from 0.0 as the plain code does: the same bits.
__attribute__((target("avx2"))) inline __m256d group_sums_avx2(const double* x, const double* c, int d) {
    __m256d sum = _mm256_setzero_pd();
    for (int i = 0; i < d; ++i) {
        const __m256d difference = _mm256_sub_pd(_mm256_broadcast_sd(x + i), _mm256_load_pd(c + 4 * i));
        sum = _mm256_add_pd(sum, _mm256_mul_pd(difference, difference));
    }
    return sum;
}

// Two groups at once, their additions interleaved so that neither chain
// waits. Every eight components, when all eight partial sums exceed the best
// distance (a partial sum never exceeds the whole), the pair is given up:
// false.
__attribute__((target("avx2"))) inline bool pair_sums_avx2(const double* x, const double* a, const double* b, int d,
                                                          double best, __m256d& sum_a, __m256d& sum_b) {
    const __m256d limit = _mm256_set1_pd(best);
    __m256d sa = _mm256_setzero_pd(), sb = _mm256_setzero_pd();
    for (int i = 0; i < d; ++i) {
        const __m256d xi = _mm256_broadcast_sd(x + i);
        const __m256d da = _mm256_sub_pd(xi, _mm256_load_pd(a + 4 * i));
        const __m256d db = _mm256_sub_pd(xi, _mm256_load_pd(b + 4 * i));
        sa = _mm256_add_pd(sa, _mm256_mul_pd(da, da));
        sb = _mm256_add_pd(sb, _mm256_mul_pd(db, db));
        if ((i & 7) == 7 && i + 1 < d &&
            _mm256_movemask_pd(_mm256_and_pd(_mm256_cmp_pd(sa, limit, _CMP_GT_OQ), _mm256_cmp_pd(sb, limit, _CMP_GT_OQ))) == 0xF)
            return false;
    }
    sum_a = sa;
    sum_b = sb;
    return true;
}

__attribute__((target("avx2"))) void nearest_avx2(const SortedCodebook& book, const std::uint8_t* vectors,
                                                  std::size_t count, std::uint32_t* indices, double* distances) {
    const int d = book.dimension;
    const int groups = book.groups;
    const std::size_t stride = std::size_t(d) * lanes;
    const double* layout = book.interleaved.data();
    std::vector<double> x(static_cast<std::size_t>(d));
    for (std::size_t v = 0; v < count; ++v) {
        const std::uint8_t* bytes = vectors + v * std::size_t(d);
        std::int64_t total = 0;
        for (int i = 0; i < d; ++i) {
            x[std::size_t(i)] = double(bytes[i]);
            total += bytes[i];
        }
        const double sum = double(total);
        const int start = book.first_at_least[std::size_t(total)];
        int up = std::min(start, book.size - 1) / lanes, down = up - 1;
        Best best;
        const auto take_up = [&] {
            if (up < groups) {
                if (SortedCodebook::may_reach(book.group_low[std::size_t(up)] - sum, book.key_error, best.limit))
                    return up++;
                up = groups;
            }
            return -1;
        };
        const auto take_down = [&] {
            if (down >= 0) {
                if (SortedCodebook::may_reach(sum - book.group_high[std::size_t(down)], book.key_error, best.limit))
                    return down--;
                down = -1;
            }
            return -1;
        };
        for (;;) {
            int a = take_up(), b = take_down();
            if (a < 0) a = take_down();
            else if (b < 0) b = take_up();
            if (a < 0) std::swap(a, b);
            if (a < 0) break;
            if (b < 0) {
                offer_avx2(book, a, group_sums_avx2(x.data(), layout + std::size_t(a) * stride, d), best);
            } else {
                __m256d sum_a, sum_b;
                if (pair_sums_avx2(x.data(), layout + std::size_t(a) * stride, layout + std::size_t(b) * stride, d,
                                   best.distance, sum_a, sum_b)) {
                    offer_avx2(book, a, sum_a, best);
                    offer_avx2(book, b, sum_b, best);
                }
            }
        }
        indices[v] = best.index;
        distances[v] = best.distance;
    }
}

}  // namespace

const Kernels avx2_kernels{nearest_avx2};

}  // namespace vq_search_detail
