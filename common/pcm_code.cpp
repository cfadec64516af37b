#include "pcm_code.h"

#include "cpu_features.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <array>
#include <optional>
#include <vector>

namespace {

struct Dither {
    double amplitude_scale;  // u
    double offset;           // t
};

Dither dither_for(int bits, double dither) {
    const double amplitude = double(1 << (8 - bits)) * dither;
    return {amplitude / 32767.0, amplitude * 0.5};
}

int noise(const Dither& dither, int draw) {
    const long double value = (long double)draw * (long double)dither.amplitude_scale - (long double)dither.offset;
    return int(value);  // truncation toward zero
}

std::uint8_t clamp_grey(int x) { return std::uint8_t(std::clamp(x, 0, 255)); }

// The channel: error positions and the bits they flip, drawn as the pixels pass.
struct Channel {
    RandomSource& random;
    int spacing;     // f
    int code_bits;   // h
    std::int32_t next;

    std::uint8_t flip(std::uint8_t x) {
        const int gap = random.draw();
        next = next + (spacing * gap) / 32768 + 1;
        const int bit = (code_bits * random.draw()) / 32768;
        return std::uint8_t(x ^ (0x80 >> bit));
    }
};

}  // namespace

int pcm_error_spacing(int code_bits, double error_probability) {
    const long double quotient = 2.0L / ((long double)code_bits * (long double)error_probability);
    return int(std::int16_t(int(quotient)));
}

int pcm_dither_noise(int bits, double dither, int draw) { return noise(dither_for(bits, dither), draw); }

namespace {

// The dither noise of every draw, fast. In plain double draw * u - t
// truncates as in extended precision except where an integer lies within
// rounding distance of the value; those draws are found once per run and
// checked against the extended value. For the offered parameters the only one
// that differs is 32767 (whose product lies just below A). Single precision
// mostly agrees too; whether it does for every draw is checked as well, so
// that the SIMD kernel may use eight float lanes instead of four double ones.
// Should the double formula fail anywhere but at 32767, every noise is looked
// up in an exact table instead.
struct NoiseFormula {
    double u = 0, t = 0;
    float u_single = 0, t_single = 0;
    int last_noise = 0;  // the exact noise of draw 32767
    bool exact_in_double = true;
    bool exact_in_single = true;
    std::vector<std::int8_t> table;  // all 32768 noises, when the double formula cannot serve

    NoiseFormula(int bits, double dither) {
        const Dither d = dither_for(bits, dither);
        u = d.amplitude_scale;
        t = d.offset;
        u_single = float(u);
        t_single = float(t);
        last_noise = noise(d, 32767);
        for (int draw = 0; draw < 32767; ++draw) {
            const double value = double(draw) * u - t;
            int exact = int(value);
            const double shifted = value + 256.0;  // positive, so truncation is floor
            const double fraction = shifted - double(std::int64_t(shifted));
            if (fraction < 1e-9 || fraction > 1.0 - 1e-9) {
                exact = noise(d, draw);
                if (exact != int(value)) exact_in_double = false;
            }
            if (int(float(draw) * u_single - t_single) != exact) exact_in_single = false;
        }
        if (!exact_in_double) {
            exact_in_single = false;
            table.resize(32768);
            for (int draw = 0; draw < 32768; ++draw) table[std::size_t(draw)] = std::int8_t(noise(d, draw));
        }
    }
};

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

bool simd_allowed = true;

// One pixel at a time: the definition as the fast kernel must reproduce it.
void dither_pixels(std::uint8_t* pixels, std::int32_t count, std::uint32_t& state, const NoiseFormula& formula,
                   int mask, int half) {
    for (std::int32_t i = 0; i < count; ++i) {
        state = state * RandomSource::multiplier + RandomSource::increment;
        const int draw = int((state >> 16) & 0x7FFFu);
        const int n = draw == 32767 ? formula.last_noise : int(double(draw) * formula.u - formula.t);
        const int x = ((std::clamp(pixels[i] + n, 0, 255) & mask) | half) - n;
        pixels[i] = std::uint8_t(std::clamp(x, 0, 255));
    }
}

// Thirty-two pixels at a time with AVX2: thirty-two interleaved streams of
// the generator (pixel i draws from stream i mod 32; four independent chains
// hide the multiplier's latency), the noise in double, four lanes per
// operation, the pixels in 16-bit lanes. Every lane does the same integer and
// double operations as dither_pixels does for one pixel.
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
__attribute__((target("avx2"))) void dither_avx2(std::uint8_t* pixels, std::int32_t count, std::uint32_t& state,
                                                 const NoiseFormula& formula, int mask, int half) {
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

// Dithers, quantises and undithers `count` pixels whose draws are the next
// `count` of the generator.
void dither_run(std::uint8_t* pixels, std::int32_t count, std::uint32_t& state, const NoiseFormula& formula, int mask,
                int half) {
    if (!simd_allowed || !cpu_has_avx2())
        dither_pixels(pixels, count, state, formula, mask, half);
    else if (formula.exact_in_single)
        dither_avx2<true>(pixels, count, state, formula, mask, half);
    else
        dither_avx2<false>(pixels, count, state, formula, mask, half);
}

}  // namespace

void pcm_code(std::span<std::uint8_t> image, const PcmParameters& parameters, RandomSource& random,
              const SeedSource& seed) {
    const int b = parameters.bits;
    const bool dithered = parameters.dither != 0.0 && b != 0;
    const bool errors = parameters.error_probability != 0.0;
    if (b == 0 && parameters.dither == 0.0 && !errors) return;

    const int step = 1 << (8 - b);
    const std::uint8_t mask = b != 0 ? std::uint8_t(0xFF << (8 - b)) : 0xFF;
    const std::uint8_t half = b != 0 ? std::uint8_t(step / 2) : 0;
    const int code_bits = b != 0 ? b : 8;

    std::optional<Channel> channel;
    if (errors) {
        const int spacing = pcm_error_spacing(code_bits, parameters.error_probability);
        random.seed(seed());
        channel.emplace(Channel{random, spacing, code_bits, (spacing * random.draw()) / 32768});
    }
    const std::int32_t pixels = std::int32_t(image.size());

    if (!dithered) {
        // Without dither every pixel is quantised alike; the channel then
        // touches only its error positions, in order.
        if (b != 0)
            for (std::uint8_t& x : image) x = std::uint8_t((x & mask) | half);
        if (channel)
            while (channel->next < pixels) {
                const std::int32_t at = channel->next;
                image[std::size_t(at)] = channel->flip(image[std::size_t(at)]);
            }
        return;
    }

    const NoiseFormula formula(b, parameters.dither);
    auto noise_of = [&](int draw) {
        return formula.exact_in_double ? (draw == 32767 ? formula.last_noise : int(double(draw) * formula.u - formula.t))
                                       : int(formula.table[std::size_t(draw)]);
    };
    std::int32_t i = 0;
    while (i < pixels) {
        // Up to the next error position the draws are the dither's alone.
        const std::int32_t end = channel ? std::min(pixels, channel->next) : pixels;
        if (formula.exact_in_double) {
            std::uint32_t state = random.state();
            dither_run(image.data() + i, end - i, state, formula, mask, half);
            random.set_state(state);
            i = end;
        }
        for (; i < end; ++i) {
            const int n = noise_of(random.draw());
            const int x = ((clamp_grey(image[std::size_t(i)] + n) & mask) | half) - n;
            image[std::size_t(i)] = clamp_grey(x);
        }
        if (i >= pixels) break;
        const int n = noise_of(random.draw());
        const std::uint8_t x = channel->flip(std::uint8_t((clamp_grey(image[std::size_t(i)] + n) & mask) | half));
        image[std::size_t(i)] = clamp_grey(x - n);
        ++i;
    }
}

void pcm_allow_simd(bool allowed) { simd_allowed = allowed; }
