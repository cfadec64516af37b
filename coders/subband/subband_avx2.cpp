// The subband coder's inner loops four doubles or eight int32 at a time;
// each lane does the plain loop's operations (a multiply and an add, never
// fused; an arithmetic shift), and the tail the plain loop itself.
#include <immintrin.h>

#include <algorithm>

#include "round_avx2.h"
#include "subband_kernels.h"

namespace subband_detail {

namespace {

// Adds c (a + b) to t, one lifting step on a run of samples. The loads and stores take unaligned
// pointers. a and b are just read, so they may overlap each other, but t must not overlap either
// at a small offset: four sums are read before four results are stored, and the lanes would then
// see older values than a one-by-one loop.
__attribute__((target("avx2"))) void add_97(double* t, const double* a, const double* b, std::size_t count, double c) {
    const __m256d cc = _mm256_set1_pd(c);
    std::size_t j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m256d sum = _mm256_add_pd(_mm256_loadu_pd(a + j), _mm256_loadu_pd(b + j));
        // The product is rounded before the addition rounds again. A fused multiply-add would
        // round once and could change the last bit, and with it the promise of identical results.
        _mm256_storeu_pd(t + j, _mm256_add_pd(_mm256_loadu_pd(t + j), _mm256_mul_pd(cc, sum)));
    }
    // The 0 to 3 samples left over go to the plain kernel with every pointer advanced by j; a
    // count that is a multiple of 4 passes a length of 0.
    plain_kernels.add_97(t + j, a + j, b + j, count - j, c);
}

// Takes c (a + b) away from t, the inverse step for add_97 when a, b and c are the same. In
// doubles this restores t up to rounding, not necessarily to the bit.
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

// A lifting step and the band's scaling in one pass over t, with the same two roundings before the
// scaling as add_97 followed by scale_97. With t = 1, a = 2, b = 4, c = 0.5 and f = 2 it gives (1
// + 3) 2 = 8.
__attribute__((target("avx2"))) void add_scale_97(double* t, const double* a, const double* b, std::size_t count,
                                                  double c, double f) {
    const __m256d cc = _mm256_set1_pd(c), ff = _mm256_set1_pd(f);
    std::size_t j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m256d sum = _mm256_add_pd(_mm256_loadu_pd(a + j), _mm256_loadu_pd(b + j));
        const __m256d lifted = _mm256_add_pd(_mm256_loadu_pd(t + j), _mm256_mul_pd(cc, sum));
        _mm256_storeu_pd(t + j, _mm256_mul_pd(lifted, ff));
    }
    plain_kernels.add_scale_97(t + j, a + j, b + j, count - j, c, f);
}

// The mirror of add_scale_97: t is scaled first and the lifting term subtracted after, so 8 with f
// = 0.5, c = 0.5, a = 2, b = 4 gives 4 - 3 = 1. f touches t alone; a and b are used as they stand,
// so any scaling of their own must already be done.
__attribute__((target("avx2"))) void scale_subtract_97(double* t, const double* a, const double* b, std::size_t count,
                                                       double f, double c) {
    const __m256d cc = _mm256_set1_pd(c), ff = _mm256_set1_pd(f);
    std::size_t j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m256d sum = _mm256_add_pd(_mm256_loadu_pd(a + j), _mm256_loadu_pd(b + j));
        const __m256d scaled = _mm256_mul_pd(_mm256_loadu_pd(t + j), ff);
        _mm256_storeu_pd(t + j, _mm256_sub_pd(scaled, _mm256_mul_pd(cc, sum)));
    }
    plain_kernels.scale_subtract_97(t + j, a + j, b + j, count - j, f, c);
}

__attribute__((target("avx2"))) inline __m256i load(const std::int32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
__attribute__((target("avx2"))) inline void store(std::int32_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// The 5/3 odd step. The arithmetic shift rounds towards minus infinity, so a + b = -3 gives -2,
// where a division by 2 would give -1. The sum a + b must fit in an int32, as the lanes wrap.
__attribute__((target("avx2"))) void predict_53(std::int32_t* t, const std::int32_t* a, const std::int32_t* b,
                                                std::size_t count) {
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8)
        store(t + j, _mm256_sub_epi32(load(t + j), _mm256_srai_epi32(_mm256_add_epi32(load(a + j), load(b + j)), 1)));
    plain_kernels.predict_53(t + j, a + j, b + j, count - j);
}

// Adds back the very term predict_53 took away. Being integer, this is exact, provided a and b
// hold the values they had then; that is why the inverse has to undo the even step before this
// one.
__attribute__((target("avx2"))) void unpredict_53(std::int32_t* t, const std::int32_t* a, const std::int32_t* b,
                                                  std::size_t count) {
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8)
        store(t + j, _mm256_add_epi32(load(t + j), _mm256_srai_epi32(_mm256_add_epi32(load(a + j), load(b + j)), 1)));
    plain_kernels.unpredict_53(t + j, a + j, b + j, count - j);
}

// floor((a + b + 2) / 4) for eight lanes, shared by update_53 and unupdate_53 so that both
// directions use the identical term. Sums of 7 and -3 give 9 >> 2 = 2 and -1 >> 2 = -1.
__attribute__((target("avx2"))) inline __m256i update_term(const std::int32_t* a, const std::int32_t* b) {
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(load(a), load(b)), _mm256_set1_epi32(2)), 2);
}

__attribute__((target("avx2"))) void update_53(std::int32_t* t, const std::int32_t* a, const std::int32_t* b,
                                               std::size_t count) {
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8) store(t + j, _mm256_add_epi32(load(t + j), update_term(a + j, b + j)));
    plain_kernels.update_53(t + j, a + j, b + j, count - j);
}

// Undoes update_53 exactly while a and b, the odd samples, are still as the forward step saw them,
// so it must run before unpredict_53 changes them.
__attribute__((target("avx2"))) void unupdate_53(std::int32_t* t, const std::int32_t* a, const std::int32_t* b,
                                                 std::size_t count) {
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8) store(t + j, _mm256_sub_epi32(load(t + j), update_term(a + j, b + j)));
    plain_kernels.unupdate_53(t + j, a + j, b + j, count - j);
}

// The least and the greatest of the lanes and of the tail's range.
__attribute__((target("avx2"))) inline QuantisedRange fold(__m128i low, __m128i high, std::size_t tail,
                                                           QuantisedRange rest) {
    alignas(16) std::int32_t lows[4], highs[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lows), low);
    _mm_store_si128(reinterpret_cast<__m128i*>(highs), high);
    // With no tail, rest was not filled by a kernel, and its initial contents must not enter the
    // range: data in 3..7 could otherwise report a low of 0. The first lane is the starting point
    // then.
    QuantisedRange range = tail > 0 ? rest : QuantisedRange{lows[0], highs[0]};
    for (int i = 0; i < 4; ++i) range = {std::min(range.low, lows[i]), std::max(range.high, highs[i])};
    return range;
}

// Scales c by f in place, leaving the unquantised coefficient there, and writes the rounded
// quotient to q and its extremes to range. The scaled values must quantise to something that fits
// in an int32.
__attribute__((target("avx2"))) void quantise_97(double* c, std::size_t count, double f, double reciprocal,
                                                 std::int32_t* q, QuantisedRange* range) {
    // From here on at least one vector round runs, so the lanes handed to fold hold real values.
    // For an empty run the lanes would still hold their inverted starting limits; that case is
    // left to the plain kernel.
    if (count < 4) {
        plain_kernels.quantise_97(c, count, f, reciprocal, q, range);
        return;
    }
    const __m256d r = _mm256_set1_pd(reciprocal), ff = _mm256_set1_pd(f);
    __m128i low = _mm_set1_epi32(INT32_MAX), high = _mm_set1_epi32(INT32_MIN);
    std::size_t j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m256d scaled = _mm256_mul_pd(_mm256_loadu_pd(c + j), ff);
        _mm256_storeu_pd(c + j, scaled);
        // The value is already a whole number after the rounding, so the truncating conversion
        // changes nothing; it merely narrows four doubles to four int32.
        const __m128i v = _mm256_cvttpd_epi32(round_away_avx2(_mm256_mul_pd(scaled, r)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q + j), v);
        low = _mm_min_epi32(low, v);
        high = _mm_max_epi32(high, v);
    }
    QuantisedRange rest{};
    // The tail's coefficients have not been scaled yet, so the plain kernel gets f as well, and
    // each coefficient is multiplied by it once.
    if (j < count) plain_kernels.quantise_97(c + j, count - j, f, reciprocal, q + j, &rest);
    *range = fold(low, high, count - j, rest);
}

// round(c / 2^shift) as the plain loop: the magnitude shifted, the sign put back.
__attribute__((target("avx2"))) void quantise_53(const std::int32_t* c, std::size_t count, int shift,
                                                 std::int32_t* q, QuantisedRange* range) {
    if (count < 8) {
        plain_kernels.quantise_53(c, count, shift, q, range);
        return;
    }
    // Half a step, added to the magnitude so that ties go away from zero. For shift 3 it is 4: -12
    // gives (12 + 4) >> 3 = 2, then -2, while -11 gives 15 >> 3 = 1, then -1. For shift 0 it is 0
    // and the values pass unchanged.
    const __m256i half = _mm256_set1_epi32((1 << shift) >> 1);
    const __m128i by = _mm_cvtsi32_si128(shift);
    __m256i low = _mm256_set1_epi32(INT32_MAX), high = _mm256_set1_epi32(INT32_MIN);
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8) {
        const __m256i v = load(c + j);
        const __m256i magnitude = _mm256_sra_epi32(_mm256_add_epi32(_mm256_abs_epi32(v), half), by);
        const __m256i quantised = _mm256_sign_epi32(magnitude, v);  // -magnitude where v < 0, magnitude else (0 stays 0)
        store(q + j, quantised);
        low = _mm256_min_epi32(low, quantised);
        high = _mm256_max_epi32(high, quantised);
    }
    QuantisedRange rest{};
    if (j < count) plain_kernels.quantise_53(c + j, count - j, shift, q + j, &rest);
    // Eight lanes are reduced to four by comparing the two halves, which lets fold serve this
    // kernel and quantise_97 alike.
    const __m128i low4 = _mm_min_epi32(_mm256_castsi256_si128(low), _mm256_extracti128_si256(low, 1));
    const __m128i high4 = _mm_max_epi32(_mm256_castsi256_si128(high), _mm256_extracti128_si256(high, 1));
    *range = fold(low4, high4, count - j, rest);
}

// The exact sum of squares, four 64-bit sums of the products of the even
// and of the odd lanes (|c| < 2^31, so each square fits).
__attribute__((target("avx2"))) std::int64_t squares_53(const std::int32_t* c, std::size_t count) {
    __m256i sum = _mm256_setzero_si256();
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8) {
        // The 32-bit multiply reads the low half of each 64-bit lane, so the odd elements are
        // shifted down into that place. The zeros above them do no harm, because the multiply
        // takes the sign from bit 31.
        const __m256i v = load(c + j), odd = _mm256_srli_epi64(v, 32);
        sum = _mm256_add_epi64(sum, _mm256_add_epi64(_mm256_mul_epi32(v, v), _mm256_mul_epi32(odd, odd)));
    }
    alignas(32) std::int64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sum);
    // Integer addition gives the same total in whatever order the lanes are summed, so this equals
    // the plain loop's result as long as the total fits in 64 bits.
    return lanes[0] + lanes[1] + lanes[2] + lanes[3] + plain_kernels.squares_53(c + j, count - j);
}

// Eight restored values q step and their shades gain q step + 128, clamped
// to 0..255 by the saturating packs.
__attribute__((target("avx2"))) inline __m128i eight_shades(__m256i restored, __m256i gain) {
    // The product keeps its low 32 bits, so restored times gain, plus 128, has to fit in an int32
    // for the clamping below to see the right sign.
    const __m256i v = _mm256_add_epi32(_mm256_mullo_epi32(restored, gain), _mm256_set1_epi32(128));
    // Clamping takes two steps: to the int16 range, then to 0..255, so 40000 becomes 32767 and
    // then 255, and -32 becomes 0. Passing the two halves separately keeps the order, which a
    // 256-bit pack would interleave by halves.
    const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    return _mm_packus_epi16(words, words);
}

// Eight shades (q multiplier + offset) >> shift, clamped by the packs.
__attribute__((target("avx2"))) inline __m128i eight_scaled_shades(__m256i q, __m256i multiplier, __m256i offset,
                                                                   __m128i shift) {
    // The offset carries both the 128 and the rounding half, scaled up by the shift. With
    // multiplier 1, shift 2 and offset 514, q = -3 gives 511 >> 2 = 127, which is -0.75 + 128
    // rounded.
    const __m256i v = _mm256_sra_epi32(_mm256_add_epi32(_mm256_mullo_epi32(q, multiplier), offset), shift);
    const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    return _mm_packus_epi16(words, words);
}

// Writes the coefficient q factor as a double and the shade by integer arithmetic directly from q.
// The shade does not depend on factor, so the caller must pass a scale that matches it.
__attribute__((target("avx2"))) void restore_97(const std::int32_t* q, std::size_t count, double factor,
                                                ShadeScale scale, double* c, std::uint8_t* shade) {
    const __m256i m = _mm256_set1_epi32(scale.multiplier), offset = _mm256_set1_epi32(scale.offset);
    const __m128i shift = _mm_cvtsi32_si128(scale.shift);
    const __m256d ff = _mm256_set1_pd(factor);
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8) {
        const __m256i v = load(q + j);
        _mm256_storeu_pd(c + j, _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(v)), ff));
        _mm256_storeu_pd(c + j + 4, _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(v, 1)), ff));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(shade + j), eight_scaled_shades(v, m, offset, shift));
    }
    plain_kernels.restore_97(q + j, count - j, factor, scale, c + j, shade + j);
}

// The shade here comes from the restored integer and not from q. With q = -5, step 8 and gain 4,
// the coefficient is -40 and the shade -160 + 128 = -32, clamped to 0; the stored coefficient is
// not clamped.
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
    const __m256d v = round_away_avx2(_mm256_add_pd(_mm256_loadu_pd(at), _mm256_set1_pd(128.0)));
    // The clamp must come before the conversion: a double beyond the int32 range converts to
    // INT32_MIN, so a huge positive value would otherwise end up black instead of 255.
    return _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), _mm256_set1_pd(255.0)));
}

// Eight pixels at a time.
__attribute__((target("avx2"))) void decode_97(const double* c, std::size_t count, std::uint8_t* pixels) {
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8) {
        // The values are already within 0..255, so the saturating packs simply narrow them here.
        // The low eight bytes are stored; the upper eight are a duplicate.
        const __m128i words = _mm_packs_epi32(four_pixels(c + j), four_pixels(c + j + 4));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels + j), _mm_packus_epi16(words, words));
    }
    plain_kernels.decode_97(c + j, count - j, pixels + j);
}

// Eight pixels clamp8(c + 128): the saturating packs clamp.
__attribute__((target("avx2"))) void decode_53(const std::int32_t* c, std::size_t count, std::uint8_t* pixels) {
    const __m256i offset = _mm256_set1_epi32(128);
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8) {
        const __m256i v = _mm256_add_epi32(load(c + j), offset);
        const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels + j), _mm_packus_epi16(words, words));
    }
    plain_kernels.decode_53(c + j, count - j, pixels + j);
}

// Reads exactly eight bytes, so it stays inside a run that has eight pixels left. Widening as
// unsigned before the subtraction maps 0 to -128 and 255 to 127.
__attribute__((target("avx2"))) inline __m256i eight_centred(const std::uint8_t* pixels) {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels));
    return _mm256_sub_epi32(_mm256_cvtepu8_epi32(bytes), _mm256_set1_epi32(128));
}

__attribute__((target("avx2"))) void centre_97(const std::uint8_t* pixels, std::size_t count, double* c) {
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8) {
        const __m256i v = eight_centred(pixels + j);
        // The conversion from int32 to double is exact, so both filters start from the same
        // centred values.
        _mm256_storeu_pd(c + j, _mm256_cvtepi32_pd(_mm256_castsi256_si128(v)));
        _mm256_storeu_pd(c + j + 4, _mm256_cvtepi32_pd(_mm256_extracti128_si256(v, 1)));
    }
    plain_kernels.centre_97(pixels + j, count - j, c + j);
}

__attribute__((target("avx2"))) void centre_53(const std::uint8_t* pixels, std::size_t count, std::int32_t* c) {
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8) store(c + j, eight_centred(pixels + j));
    plain_kernels.centre_53(pixels + j, count - j, c + j);
}

// Split and merge, eight values a round (two vectors of doubles, one of
// int32 each way); what does not fill a round is moved by the plain loop on
// the rest, whose evens and odds continue the vector part's.
// The evens and the odds go in loops of their own: a pointer chosen by parity
// inside one loop sets off GCC's -Wmaybe-uninitialized under the sanitizers.
template <class T>
inline void split_tail(const T* in, std::size_t n, std::size_t j, T* even, T* odd) {
    // The first even index at or after j, and below it the first odd one. With n = 11 and j = 8,
    // in[8] and in[10] go to even[4] and even[5], and in[9] goes to odd[4].
    for (std::size_t i = j + j % 2; i < n; i += 2) even[i / 2] = in[i];
    for (std::size_t i = j + 1 - j % 2; i < n; i += 2) odd[i / 2] = in[i];
}
template <class T>
inline void merge_tail(const T* even, const T* odd, std::size_t n, std::size_t j, T* out) {
    for (std::size_t i = j + j % 2; i < n; i += 2) out[i] = even[i / 2];
    for (std::size_t i = j + 1 - j % 2; i < n; i += 2) out[i] = odd[i / 2];
}

// Moves the even samples to the front of out and the odd ones behind them. in and out must be
// separate buffers, since the odd half is written ahead of input still to be read.
__attribute__((target("avx2"))) void split_97(const double* in, std::size_t n, double* out) {
    // The low band has ceil(n / 2) samples, one more than the high band when n is odd: for n = 11
    // the odds start at out + 6.
    double* odd = out + (n + 1) / 2;
    std::size_t j = 0;
    for (; j + 8 <= n; j += 8) {
        const __m256d v0 = _mm256_loadu_pd(in + j), v1 = _mm256_loadu_pd(in + j + 4);
        // unpack: [x0 x4 x2 x6] and [x1 x5 x3 x7]; the permute puts them in order.
        _mm256_storeu_pd(out + j / 2, _mm256_permute4x64_pd(_mm256_unpacklo_pd(v0, v1), 0xD8));
        _mm256_storeu_pd(odd + j / 2, _mm256_permute4x64_pd(_mm256_unpackhi_pd(v0, v1), 0xD8));
    }
    split_tail(in, n, j, out, odd);
}

// The inverse of split_97, again between separate buffers. The unpacks work within 128-bit halves,
// so the permute first places the values so that the interleaved pairs come out in sequence.
__attribute__((target("avx2"))) void merge_97(const double* in, std::size_t n, double* out) {
    const double* odd = in + (n + 1) / 2;
    std::size_t j = 0;
    for (; j + 8 <= n; j += 8) {
        const __m256d e = _mm256_permute4x64_pd(_mm256_loadu_pd(in + j / 2), 0xD8);  // e0 e2 e1 e3
        const __m256d o = _mm256_permute4x64_pd(_mm256_loadu_pd(odd + j / 2), 0xD8);
        _mm256_storeu_pd(out + j, _mm256_unpacklo_pd(e, o));      // e0 o0 e1 o1
        _mm256_storeu_pd(out + j + 4, _mm256_unpackhi_pd(e, o));  // e2 o2 e3 o3
    }
    merge_tail(in, odd, n, j, out);
}

__attribute__((target("avx2"))) void split_53(const std::int32_t* in, std::size_t n, std::int32_t* out) {
    std::int32_t* odd = out + (n + 1) / 2;
    // Gathers the even positions in the low half and the odd ones in the high half. Two such
    // vectors then give eight evens by joining their low halves (0x20) and eight odds by joining
    // their high halves (0x31).
    const __m256i order = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    std::size_t j = 0;
    for (; j + 16 <= n; j += 16) {
        const __m256i v0 = _mm256_permutevar8x32_epi32(load(in + j), order);  // evens | odds of x0..x7
        const __m256i v1 = _mm256_permutevar8x32_epi32(load(in + j + 8), order);
        store(out + j / 2, _mm256_permute2x128_si256(v0, v1, 0x20));
        store(odd + j / 2, _mm256_permute2x128_si256(v0, v1, 0x31));
    }
    split_tail(in, n, j, out, odd);
}

__attribute__((target("avx2"))) void merge_53(const std::int32_t* in, std::size_t n, std::int32_t* out) {
    const std::int32_t* odd = in + (n + 1) / 2;
    // Applied to e0..e3 followed by o0..o3, this order yields e0 o0 e1 o1 e2 o2 e3 o3. The 0x20
    // join supplies the first four pairs and the 0x31 join the next four.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    std::size_t j = 0;
    for (; j + 16 <= n; j += 16) {
        const __m256i e = load(in + j / 2), o = load(odd + j / 2);
        store(out + j, _mm256_permutevar8x32_epi32(_mm256_permute2x128_si256(e, o, 0x20), order));
        store(out + j + 8, _mm256_permutevar8x32_epi32(_mm256_permute2x128_si256(e, o, 0x31), order));
    }
    merge_tail(in, odd, n, j, out);
}

}  // namespace

// The entries are matched to the members of Kernels by position. Several share a signature, such
// as predict_53 and unpredict_53, so a swap would compile and silently give wrong results. Calling
// through this table requires a processor with AVX2.
const Kernels avx2_kernels{add_97,      subtract_97, scale_97,   add_scale_97, scale_subtract_97, predict_53, unpredict_53, update_53, unupdate_53,
                           quantise_97, quantise_53, squares_53, restore_97, restore_53,   decode_97,
                           decode_53,   centre_97,   centre_53,
                           split_97,    merge_97,    split_53,   merge_53};

}  // namespace subband_detail
