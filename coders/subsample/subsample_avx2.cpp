#include "subsample_avx2.h"

#include <immintrin.h>

#include <cstring>

namespace subsample_detail {

namespace {

__attribute__((target("avx2"))) inline void store_outputs(__m128i values, double* out) {
    _mm256_storeu_pd(out, _mm256_cvtepi32_pd(values));
}

__attribute__((target("avx2"))) inline void store_outputs(__m128i values, std::uint8_t* out) {
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(values, values), _mm_setzero_si128());
    const std::int32_t four = _mm_cvtsi128_si32(bytes);
    std::memcpy(out, &four, 4);
}

// Thirty-two neighbouring outputs in eight vectors, so that eight
// independent sums hide the adder's latency; each lane does the plain
// version's operations for its output, and max and min clamp exactly as the
// comparisons do (a -0 becomes +0, which the truncation cannot tell apart).
template <class Out>
__attribute__((target("avx2"))) int filter_blocks(const double* const* lines, int half, const double* h, int count,
                                                  Out* out) {
    constexpr int vectors = 8, block = 4 * vectors;
    const __m256d centre = _mm256_set1_pd(h[half]), rounding = _mm256_set1_pd(0.5);
    const __m256d zero = _mm256_setzero_pd(), top = _mm256_set1_pd(255.0);
    int o0 = 0;
    for (; o0 + block <= count; o0 += block) {
        __m256d sum[vectors];
        for (int v = 0; v < vectors; ++v)
            sum[v] = _mm256_add_pd(_mm256_mul_pd(centre, _mm256_loadu_pd(lines[half] + o0 + 4 * v)), rounding);
        for (int i = 0; i < half; ++i) {
            const __m256d tap = _mm256_set1_pd(h[i]);
            const double* after = lines[2 * half - i] + o0;
            const double* before = lines[i] + o0;
            for (int v = 0; v < vectors; ++v)
                sum[v] = _mm256_add_pd(
                    sum[v], _mm256_mul_pd(tap, _mm256_add_pd(_mm256_loadu_pd(after + 4 * v), _mm256_loadu_pd(before + 4 * v))));
        }
        for (int v = 0; v < vectors; ++v)
            store_outputs(_mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(sum[v], zero), top)), out + o0 + 4 * v);
    }
    return o0;
}

}  // namespace

int filter_outputs_avx2(const double* const* lines, int half, const double* h, int count, double* out) {
    return filter_blocks(lines, half, h, count, out);
}

int filter_outputs_avx2(const double* const* lines, int half, const double* h, int count, std::uint8_t* out) {
    return filter_blocks(lines, half, h, count, out);
}

// Sixteen bytes split into their even and odd samples by one shuffle, then
// widened to doubles four at a time.
__attribute__((target("avx2"))) void fill_two_phases_avx2(const std::uint8_t* row, int columns, int length,
                                                          double* even, double* odd) {
    const __m128i split = _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    int m = 0;
    for (; 2 * m + 16 <= columns; m += 8) {
        const __m128i bytes = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * m)), split);
        _mm256_storeu_pd(even + m, _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(bytes)));
        _mm256_storeu_pd(even + m + 4, _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_srli_si128(bytes, 4))));
        _mm256_storeu_pd(odd + m, _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_srli_si128(bytes, 8))));
        _mm256_storeu_pd(odd + m + 4, _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_srli_si128(bytes, 12))));
    }
    for (int e = m; e < length; ++e) even[e] = 2 * e < columns ? row[2 * e] : 0.0;
    for (int o = m; o < length; ++o) odd[o] = 2 * o + 1 < columns ? row[2 * o + 1] : 0.0;
}

}  // namespace subsample_detail
