#include <immintrin.h>

#include "jpeg_quantise.h"
#include "jpeg_zigzag.h"

namespace jpeg_quantise_detail {

namespace {

// round(v), halves away from zero, as C's round: |v| - floor(|v|) is exact.
__attribute__((target("avx2"))) inline __m256d round_away_avx2(__m256d v) {
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d magnitude = _mm256_andnot_pd(sign, v);
    const __m256d whole = _mm256_floor_pd(magnitude);
    const __m256d up = _mm256_cmp_pd(_mm256_sub_pd(magnitude, whole), _mm256_set1_pd(0.5), _CMP_GE_OQ);
    const __m256d rounded = _mm256_add_pd(whole, _mm256_and_pd(up, _mm256_set1_pd(1.0)));
    return _mm256_or_pd(rounded, _mm256_and_pd(sign, v));
}

// 32 bits, one for each of 32 values q (two vectors of 16), set where q is not 0.
__attribute__((target("avx2"))) inline std::uint32_t nonzero_bits_avx2(__m256i low, __m256i high) {
    const __m256i zero = _mm256_setzero_si256();
    // packs works within each 128-bit lane; the permutation puts the
    // quarters back in order.
    const __m256i bytes = _mm256_packs_epi16(_mm256_cmpeq_epi16(low, zero), _mm256_cmpeq_epi16(high, zero));
    const __m256i ordered = _mm256_permute4x64_epi64(bytes, 0xD8);
    return ~std::uint32_t(_mm256_movemask_epi8(ordered));
}

}  // namespace

__attribute__((target("avx2"))) void quantise_blocks_avx2(const double* coefficients, const double* table, std::size_t blocks,
                                                          std::int16_t* zigzag, std::uint64_t* nonzero) {
    __m256d divisors[16];
    for (int i = 0; i < 16; ++i) divisors[i] = _mm256_loadu_pd(table + 4 * i);
    alignas(32) std::int16_t natural[64];
    for (std::size_t b = 0; b < blocks; ++b) {
        const double* f = coefficients + b * 64;
        for (int i = 0; i < 64; i += 8) {
            // The quotient is IEEE division, as the plain code's; the rounded
            // values are whole numbers far inside int32, converted exactly.
            const __m128i first = _mm256_cvtpd_epi32(round_away_avx2(_mm256_div_pd(_mm256_loadu_pd(f + i), divisors[i / 4])));
            const __m128i second =
                _mm256_cvtpd_epi32(round_away_avx2(_mm256_div_pd(_mm256_loadu_pd(f + i + 4), divisors[i / 4 + 1])));
            _mm_store_si128(reinterpret_cast<__m128i*>(natural + i), _mm_packs_epi32(first, second));
        }
        std::int16_t* out = zigzag + b * 64;
        for (int k = 0; k < 64; ++k) out[k] = natural[jpeg_zigzag_order[std::size_t(k)]];
        const __m256i* v = reinterpret_cast<const __m256i*>(out);
        const std::uint64_t low = nonzero_bits_avx2(_mm256_loadu_si256(v), _mm256_loadu_si256(v + 1));
        const std::uint64_t high = nonzero_bits_avx2(_mm256_loadu_si256(v + 2), _mm256_loadu_si256(v + 3));
        nonzero[b] = low | high << 32;
    }
}

}  // namespace jpeg_quantise_detail
