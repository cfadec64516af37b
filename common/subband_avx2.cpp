// The subband coder's inner loops four doubles or eight int32 at a time;
// each lane does the plain loop's operations (a multiply and an add, never
// fused; an arithmetic shift), and the tail the plain loop itself.
#include <immintrin.h>

#include "round_avx2.h"
#include "subband_kernels.h"

namespace subband_detail {

namespace {

// Supplies the AVX2 entries of the kernel table for lifting, scaling, quantising, restoring and
// pixel output. Each kernel walks j over whole vectors, then passes the remaining count - j
// elements, with its pointers advanced by j, to the plain_kernels entry of the same name; a row
// shorter than one vector goes there entirely. The _97 kernels compute in doubles and the _53
// kernels in int32, and no state is kept between calls. The processor must support AVX2 before the
// table is used.
__attribute__((target("avx2"))) void add_97(double* t, const double* a, const double* b, std::size_t count, double c) {
    const __m256d cc = _mm256_set1_pd(c);
    std::size_t j = 0;
    for (; j + 4 <= count; j += 4) {
        // The neighbours are added first and the sum multiplied once; t + c * a + c * b would
        // round differently in the last bits.
        const __m256d sum = _mm256_add_pd(_mm256_loadu_pd(a + j), _mm256_loadu_pd(b + j));
        _mm256_storeu_pd(t + j, _mm256_add_pd(_mm256_loadu_pd(t + j), _mm256_mul_pd(cc, sum)));
    }
    // With count 10 the vector loop stops at j = 8 and this call does the last 2.
    plain_kernels.add_97(t + j, a + j, b + j, count - j, c);
}

// Takes away the term that add_97 adds. With the same a, b and c it undoes that step only up to
// rounding, because t + p - p in doubles need not return t exactly.
__attribute__((target("avx2"))) void subtract_97(double* t, const double* a, const double* b, std::size_t count,
                                                 double c) {
    const __m256d cc = _mm256_set1_pd(c);
    std::size_t j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m256d sum = _mm256_add_pd(_mm256_loadu_pd(a + j), _mm256_loadu_pd(b + j));
        _mm256_storeu_pd(t + j, _mm256_sub_pd(_mm256_loadu_pd(t + j), _mm256_mul_pd(cc, sum)));
    }
    plain_kernels.subtract_97(t + j, a + j, b + j, count - j, c);
}

__attribute__((target("avx2"))) void scale_97(double* t, std::size_t count, double f) {
    const __m256d ff = _mm256_set1_pd(f);
    std::size_t j = 0;
    for (; j + 4 <= count; j += 4) _mm256_storeu_pd(t + j, _mm256_mul_pd(_mm256_loadu_pd(t + j), ff));
    plain_kernels.scale_97(t + j, count - j, f);
}

// Unaligned access lets a, b and t start at any element.
__attribute__((target("avx2"))) inline __m256i load(const std::int32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
__attribute__((target("avx2"))) inline void store(std::int32_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Subtracts floor((a + b) / 2). The arithmetic shift rounds towards minus infinity, so a + b = -3
// gives -2 where a division would give -1. The lanes wrap, so a + b has to fit in 32 bits.
__attribute__((target("avx2"))) void predict_53(std::int32_t* t, const std::int32_t* a, const std::int32_t* b,
                                                std::size_t count) {
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8)
        store(t + j, _mm256_sub_epi32(load(t + j), _mm256_srai_epi32(_mm256_add_epi32(load(a + j), load(b + j)), 1)));
    plain_kernels.predict_53(t + j, a + j, b + j, count - j);
}

// Adds back the identical term, so t returns bit for bit, provided a and b hold the values they
// had in predict_53.
__attribute__((target("avx2"))) void unpredict_53(std::int32_t* t, const std::int32_t* a, const std::int32_t* b,
                                                  std::size_t count) {
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8)
        store(t + j, _mm256_add_epi32(load(t + j), _mm256_srai_epi32(_mm256_add_epi32(load(a + j), load(b + j)), 1)));
    plain_kernels.unpredict_53(t + j, a + j, b + j, count - j);
}

// The term floor((a + b + 2) / 4), shared by update_53 and unupdate_53 so that one cancels the
// other exactly. A sum of 5 gives 7 >> 2 = 1, and a sum of 6 gives 8 >> 2 = 2.
__attribute__((target("avx2"))) inline __m256i update_term(const std::int32_t* a, const std::int32_t* b) {
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(load(a), load(b)), _mm256_set1_epi32(2)), 2);
}

__attribute__((target("avx2"))) void update_53(std::int32_t* t, const std::int32_t* a, const std::int32_t* b,
                                               std::size_t count) {
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8) store(t + j, _mm256_add_epi32(load(t + j), update_term(a + j, b + j)));
    plain_kernels.update_53(t + j, a + j, b + j, count - j);
}

__attribute__((target("avx2"))) void unupdate_53(std::int32_t* t, const std::int32_t* a, const std::int32_t* b,
                                                 std::size_t count) {
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8) store(t + j, _mm256_sub_epi32(load(t + j), update_term(a + j, b + j)));
    plain_kernels.unupdate_53(t + j, a + j, b + j, count - j);
}

__attribute__((target("avx2"))) void quantise_97(const double* c, std::size_t count, double reciprocal,
                                                 std::int32_t* q) {
    const __m256d r = _mm256_set1_pd(reciprocal);
    std::size_t j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m256d rounded = round_away_avx2(_mm256_mul_pd(_mm256_loadu_pd(c + j), r));
        // The values are rounded while still doubles, so the truncating conversion only changes
        // the type and does not depend on the current rounding mode.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q + j), _mm256_cvttpd_epi32(rounded));
    }
    plain_kernels.quantise_97(c + j, count - j, reciprocal, q + j);
}

// round(c / 2^shift) as the plain loop: the magnitude shifted, the sign put back.
__attribute__((target("avx2"))) void quantise_53(const std::int32_t* c, std::size_t count, int shift,
                                                 std::int32_t* q) {
    // Half a step, written so that shift 0 gives 0 without a negative shift count. With shift 3 it
    // is 4: c = -13 becomes (13 + 4) >> 3 = 2 and then -2, and c = 12 becomes 2, so halves move
    // away from zero.
    const __m256i half = _mm256_set1_epi32((1 << shift) >> 1);
    const __m128i by = _mm_cvtsi32_si128(shift);
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8) {
        const __m256i v = load(c + j);
        const __m256i magnitude = _mm256_sra_epi32(_mm256_add_epi32(_mm256_abs_epi32(v), half), by);
        store(q + j, _mm256_sign_epi32(magnitude, v));  // -magnitude where v < 0, magnitude else (0 stays 0)
    }
    plain_kernels.quantise_53(c + j, count - j, shift, q + j);
}

// The exact sum of squares, four 64-bit sums of the products of the even
// and of the odd lanes (|c| < 2^31, so each square fits).
__attribute__((target("avx2"))) std::int64_t squares_53(const std::int32_t* c, std::size_t count) {
    __m256i sum = _mm256_setzero_si256();
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8) {
        // The 32-bit multiply reads only the low half of each 64-bit lane, as signed. Shifting
        // right by 32 brings the odd elements there; the zeros left above them are ignored.
        const __m256i v = load(c + j), odd = _mm256_srli_epi64(v, 32);
        sum = _mm256_add_epi64(sum, _mm256_add_epi64(_mm256_mul_epi32(v, v), _mm256_mul_epi32(odd, odd)));
    }
    // The aligned store below requires this 32-byte alignment.
    alignas(32) std::int64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sum);
    return lanes[0] + lanes[1] + lanes[2] + lanes[3] + plain_kernels.squares_53(c + j, count - j);
}

// Eight restored values q step and their shades gain q step + 128, clamped
// to 0..255 by the saturating packs.
__attribute__((target("avx2"))) inline __m128i eight_shades(__m256i restored, __m256i gain) {
    const __m256i v = _mm256_add_epi32(_mm256_mullo_epi32(restored, gain), _mm256_set1_epi32(128));
    // The two halves are packed as separate 128-bit registers because a 256-bit pack works within
    // each half and would leave the pixels out of order.
    const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    // The eight shades fill both halves of the result, and callers store only the low eight bytes.
    // A restored value of 30 with gain 5 gives 278 and ends as 255; -30 gives -22 and ends as 0.
    return _mm_packus_epi16(words, words);
}

__attribute__((target("avx2"))) void restore_97(const std::int32_t* q, std::size_t count, std::int32_t step,
                                                std::int32_t gain, double* c, std::uint8_t* shade) {
    const __m256i s = _mm256_set1_epi32(step), g = _mm256_set1_epi32(gain);
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8) {
        // Only the low 32 bits of q * step are kept, so the product has to fit in an int32.
        const __m256i restored = _mm256_mullo_epi32(load(q + j), s);
        _mm256_storeu_pd(c + j, _mm256_cvtepi32_pd(_mm256_castsi256_si128(restored)));
        _mm256_storeu_pd(c + j + 4, _mm256_cvtepi32_pd(_mm256_extracti128_si256(restored, 1)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(shade + j), eight_shades(restored, g));
    }
    plain_kernels.restore_97(q + j, count - j, step, gain, c + j, shade + j);
}

// Same as restore_97, except that the coefficients stay int32.
__attribute__((target("avx2"))) void restore_53(const std::int32_t* q, std::size_t count, std::int32_t step,
                                                std::int32_t gain, std::int32_t* c, std::uint8_t* shade) {
    const __m256i s = _mm256_set1_epi32(step), g = _mm256_set1_epi32(gain);
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8) {
        const __m256i restored = _mm256_mullo_epi32(load(q + j), s);
        store(c + j, restored);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(shade + j), eight_shades(restored, g));
    }
    plain_kernels.restore_53(q + j, count - j, step, gain, c + j, shade + j);
}

// Four pixels: rounded, clamped in double, then narrowed to int32.
__attribute__((target("avx2"))) inline __m128i four_pixels(const double* at) {
    // The 128 is added before rounding, so a tie is judged on the shifted value: -0.5 is rounded
    // as 127.5.
    const __m256d v = round_away_avx2(_mm256_add_pd(_mm256_loadu_pd(at), _mm256_set1_pd(128.0)));
    // Clamping comes before the conversion because a double outside the int32 range would convert
    // to the most negative integer, turning a very bright pixel black. With this operand order a
    // NaN becomes 0.
    return _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), _mm256_set1_pd(255.0)));
}

// Eight pixels at a time.
__attribute__((target("avx2"))) void decode_97(const double* c, std::size_t count, std::uint8_t* pixels) {
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8) {
        const __m128i words = _mm_packs_epi32(four_pixels(c + j), four_pixels(c + j + 4));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels + j), _mm_packus_epi16(words, words));
    }
    plain_kernels.decode_97(c + j, count - j, pixels + j);
}

}  // namespace

// The entries are matched by position. Several share a signature, such as add_97 and subtract_97,
// so swapping two would still compile.
const Kernels avx2_kernels{add_97,      subtract_97, scale_97,   predict_53, unpredict_53, update_53, unupdate_53,
                           quantise_97, quantise_53, squares_53, restore_97, restore_53,   decode_97};

}  // namespace subband_detail
