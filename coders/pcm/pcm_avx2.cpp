#include "pcm_kernels.h"

#include "random_source.h"

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstring>

namespace pcm_detail {

namespace {

// The generator advanced by several draws at once: s -> a * s + c.
struct Jump {
    std::uint32_t a = 1, c = 0;
};

constexpr Jump jump_of(int steps) {
    Jump jump;
    for (int k = 0; k < steps; ++k) {
        jump.c = jump.c * RandomSource::multiplier + RandomSource::increment;
        jump.a = jump.a * RandomSource::multiplier;
    }
    return jump;
}

// The multiplier is odd, so it has an inverse modulo 2^32 (Newton's iteration).
constexpr std::uint32_t inverse_of(std::uint32_t a) {
    std::uint32_t inverse = a;
    for (int k = 0; k < 5; ++k) inverse *= 2u - a * inverse;
    return inverse;
}

constexpr std::uint32_t inverse_multiplier = inverse_of(RandomSource::multiplier);
static_assert(inverse_multiplier * RandomSource::multiplier == 1u);

// Thirty-two pixels at a time: thirty-two interleaved streams of
// the generator (pixel i draws from stream i mod 32; four independent chains
// hide the multiplier's latency), the noise in double, four lanes per
// operation, the pixels in 16-bit lanes. Every lane does the same integer and
// double operations as the plain loop does for one pixel.
constexpr int streams = 32;
constexpr Jump stream_jump = jump_of(streams);

__attribute__((target("avx2"))) inline __m256i noises_avx2(__m256i draws, __m256d u, __m256d t, __m256i last_draw,
                                                           __m256i last_noise) {
    const __m256d low = _mm256_sub_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(draws)), u), t);
    const __m256d high = _mm256_sub_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(draws, 1)), u), t);
    const __m256i n = _mm256_set_m128i(_mm256_cvttpd_epi32(high), _mm256_cvttpd_epi32(low));
    return _mm256_blendv_epi8(n, last_noise, _mm256_cmpeq_epi32(draws, last_draw));
}

__attribute__((target("avx2"))) inline __m256i noises_avx2_single(__m256i draws, __m256 u, __m256 t,
                                                                  __m256i last_draw, __m256i last_noise) {
    const __m256i n = _mm256_cvttps_epi32(_mm256_sub_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(draws), u), t));
    return _mm256_blendv_epi8(n, last_noise, _mm256_cmpeq_epi32(draws, last_draw));
}

// The generator advanced by k draws, k = 0..streams: s -> a * s + c.
constexpr std::array<Jump, streams + 1> jumps = [] {
    std::array<Jump, streams + 1> table{};
    for (int k = 0; k <= streams; ++k) table[std::size_t(k)] = jump_of(k);
    return table;
}();

template <bool single>
__attribute__((target("avx2"))) void dither_lanes(std::uint8_t* pixels, std::int32_t count, std::uint32_t& state,
                                                  const DitherNoise& formula, int mask, int half) {
    if (count <= 0) return;
    // Stream j starts at the state after j + 1 draws; the four vectors of
    // eight streams come from the jump table without a chain of multiplies.
    alignas(32) std::uint32_t a[streams], c[streams];
    for (int j = 0; j < streams; ++j) {
        a[j] = jumps[std::size_t(j + 1)].a;
        c[j] = jumps[std::size_t(j + 1)].c;
    }
    const __m256i start = _mm256_set1_epi32(int(state));
    __m256i lanes[4];
    for (int k = 0; k < 4; ++k)
        lanes[k] = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(a + 8 * k)), start),
                                    _mm256_load_si256(reinterpret_cast<const __m256i*>(c + 8 * k)));
    const __m256i jump_a = _mm256_set1_epi32(int(stream_jump.a)), jump_c = _mm256_set1_epi32(int(stream_jump.c));
    const __m256i draw_mask = _mm256_set1_epi32(0x7FFF), last_draw = _mm256_set1_epi32(32767);
    const __m256i last_noise = _mm256_set1_epi32(formula.last_noise);
    const __m256d u = _mm256_set1_pd(formula.u), t = _mm256_set1_pd(formula.t);
    const __m256 u_single = _mm256_set1_ps(formula.u_single), t_single = _mm256_set1_ps(formula.t_single);
    const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi16(255);
    const __m256i code_mask = _mm256_set1_epi16(std::int16_t(mask)), middle = _mm256_set1_epi16(std::int16_t(half));

    auto block = [&](std::uint8_t* at) __attribute__((target("avx2"))) {
        __m256i n[4];
        for (int k = 0; k < 4; ++k) {
            const __m256i draws = _mm256_and_si256(_mm256_srli_epi32(lanes[k], 16), draw_mask);
            lanes[k] = _mm256_add_epi32(_mm256_mullo_epi32(lanes[k], jump_a), jump_c);
            if constexpr (single)
                n[k] = noises_avx2_single(draws, u_single, t_single, last_draw, last_noise);
            else
                n[k] = noises_avx2(draws, u, t, last_draw, last_noise);
        }
        for (int h = 0; h < 2; ++h) {
            // Noises of sixteen pixels as 16-bit lanes, in pixel order.
            const __m256i noise = _mm256_permute4x64_epi64(_mm256_packs_epi32(n[2 * h], n[2 * h + 1]), 0xD8);
            std::uint8_t* sixteen = at + 16 * h;
            __m256i x = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sixteen)));
            x = _mm256_min_epi16(_mm256_max_epi16(_mm256_add_epi16(x, noise), zero), top);
            x = _mm256_sub_epi16(_mm256_or_si256(_mm256_and_si256(x, code_mask), middle), noise);
            x = _mm256_min_epi16(_mm256_max_epi16(x, zero), top);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(sixteen),
                             _mm_packus_epi16(_mm256_castsi256_si128(x), _mm256_extracti128_si256(x, 1)));
        }
    };

    const std::int32_t full = count / streams * streams;
    for (std::int32_t i = 0; i < full; i += streams) block(pixels + i);
    std::uint32_t after_full = state;
    if (full > 0) after_full = (std::uint32_t(_mm256_cvtsi256_si32(lanes[0])) - RandomSource::increment) * inverse_multiplier;
    if (const int rest = int(count - full); rest > 0) {
        // The last pixels go through one more block in a scratch copy.
        alignas(32) std::uint8_t scratch[streams] = {};
        std::memcpy(scratch, pixels + full, std::size_t(rest));
        block(scratch);
        std::memcpy(pixels + full, scratch, std::size_t(rest));
        state = after_full * jumps[std::size_t(rest)].a + jumps[std::size_t(rest)].c;
    } else {
        state = after_full;
    }
}

void dither_avx2(std::uint8_t* pixels, std::int32_t count, std::uint32_t& state, const DitherNoise& noise, int mask,
                 int half) {
    if (noise.single)
        dither_lanes<true>(pixels, count, state, noise, mask, half);
    else
        dither_lanes<false>(pixels, count, state, noise, mask, half);
}

}  // namespace

const Kernels avx2_kernels{dither_avx2};

}  // namespace pcm_detail
