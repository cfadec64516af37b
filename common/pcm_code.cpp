#include "pcm_code.h"

#include "cpu_features.h"
#include "parallel.h"
#include "pcm_avx2.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

using namespace pcm_detail;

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

// Dithers, quantises and undithers `count` pixels whose draws are the next
// `count` of the generator.
void dither_run(std::uint8_t* pixels, std::int32_t count, std::uint32_t& state, const NoiseFormula& formula, int mask,
                int half) {
    if (use_avx2())
        dither_avx2(pixels, count, state,
                    {formula.u, formula.t, formula.u_single, formula.t_single, formula.last_noise, formula.exact_in_single},
                    mask, half);
    else
        dither_pixels(pixels, count, state, formula, mask, half);
}

// Pixels per chunk of a parallel run: 4096 x 4096 makes 256 of them, and an
// image of 256 x 256 or less is one, coded in the caller.
constexpr std::int32_t chunk_pixels = 1 << 16;

// What every stretch of a dithered run shares.
struct DitherRun {
    const NoiseFormula& formula;
    int mask, half;
    bool errors;
    int spacing, code_bits;
};

// Dithers, quantises and undithers pixels [begin, end), the channel making its
// errors among them: the generator stands at `state` before pixel begin's
// dither draw, and `next` is the first error position at or after begin.
// Returns the state after the stretch's draws.
std::uint32_t dither_stretch(std::uint8_t* image, std::int32_t begin, std::int32_t end, std::uint32_t state,
                             std::int32_t next, const DitherRun& run) {
    const NoiseFormula& formula = run.formula;
    RandomSource random;
    random.set_state(state);
    std::optional<Channel> channel;
    if (run.errors) channel.emplace(Channel{random, run.spacing, run.code_bits, next});
    auto noise_of = [&](int draw) {
        return formula.exact_in_double ? (draw == 32767 ? formula.last_noise : int(double(draw) * formula.u - formula.t))
                                       : int(formula.table[std::size_t(draw)]);
    };
    std::int32_t i = begin;
    while (i < end) {
        // Up to the next error position the draws are the dither's alone.
        const std::int32_t clean_end = channel ? std::min(end, channel->next) : end;
        if (formula.exact_in_double) {
            std::uint32_t run_state = random.state();
            dither_run(image + i, clean_end - i, run_state, formula, run.mask, run.half);
            random.set_state(run_state);
            i = clean_end;
        }
        for (; i < clean_end; ++i) {
            const int n = noise_of(random.draw());
            const int x = ((clamp_grey(image[i] + n) & run.mask) | run.half) - n;
            image[i] = clamp_grey(x);
        }
        if (i >= end) break;
        const int n = noise_of(random.draw());
        const std::uint8_t x = channel->flip(std::uint8_t((clamp_grey(image[i] + n) & run.mask) | run.half));
        image[i] = clamp_grey(x - n);
        ++i;
    }
    return random.state();
}

// Where chunk k (pixels from k chunk_pixels on) starts: the draws made before
// it since the channel's first position was drawn, and its first error
// position.
struct ChunkStart {
    std::uint64_t draws;
    std::int32_t next;
};

// Every pixel draws its dither, and an error pixel two more after it (gap and
// bit), so the draws before pixel P are P + 2 (errors before P). The error
// positions depend on the draws alone, not on the pixels: this walk follows
// them from one gap draw to the next, jumping over the draws between with a
// table, until every chunk's start is known.
std::vector<ChunkStart> chunk_starts(std::size_t chunks, std::uint32_t start, std::int32_t first_error, int spacing) {
    std::vector<ChunkStart> starts(chunks);
    std::int32_t next = first_error;
    std::uint64_t errors = 0;
    std::size_t chunk = 0;
    // The map of k draws is s -> jump_a[k] s + jump_c[k]; a walk needs k up to
    // f + 3 (the bit draw, up to f + 1 dither draws, the next gap draw).
    std::vector<std::uint32_t> jump_a, jump_c;
    std::uint32_t gap_state = 0;  // the state just after the gap draw of the error at `next`
    for (;;) {
        for (; chunk < chunks && std::int64_t(chunk) * chunk_pixels <= next; ++chunk)
            starts[chunk] = {std::uint64_t(chunk) * chunk_pixels + 2 * errors, next};
        if (chunk == chunks) return starts;
        if (jump_a.empty()) {
            jump_a.resize(std::size_t(spacing) + 4);
            jump_c.resize(std::size_t(spacing) + 4);
            std::uint32_t a = 1, c = 0;
            for (std::size_t k = 0; k < jump_a.size(); ++k) {
                jump_a[k] = a;
                jump_c[k] = c;
                a *= RandomSource::multiplier;
                c = c * RandomSource::multiplier + RandomSource::increment;
            }
            // The dither draws of pixels 0 .. next, then the first gap draw.
            gap_state = jump_a[std::size_t(next) + 2] * start + jump_c[std::size_t(next) + 2];
        }
        const int gap = int((gap_state >> 16) & 0x7FFFu);
        const std::int32_t after = next + (spacing * gap) / 32768 + 1;
        const auto draws = std::size_t(after - next + 2);
        gap_state = jump_a[draws] * gap_state + jump_c[draws];
        next = after;
        ++errors;
    }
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

    int spacing = 0;
    std::int32_t first_error = 0;
    if (errors) {
        spacing = pcm_error_spacing(code_bits, parameters.error_probability);
        random.seed(seed());
        first_error = (spacing * random.draw()) / 32768;
    }
    const std::int32_t pixels = std::int32_t(image.size());
    const auto chunks = std::size_t((pixels + chunk_pixels - 1) / chunk_pixels);

    if (!dithered) {
        // Without dither every pixel is quantised alike; the channel then
        // touches only its error positions, in order, two draws each.
        if (b != 0)
            parallel_ranges(image.size(), std::size_t(chunk_pixels), [image, mask, half](std::size_t begin, std::size_t end) {
                for (std::uint8_t& x : image.subspan(begin, end - begin)) x = std::uint8_t((x & mask) | half);
            });
        if (errors) {
            Channel channel{random, spacing, code_bits, first_error};
            while (channel.next < pixels) {
                const std::int32_t at = channel.next;
                image[std::size_t(at)] = channel.flip(image[std::size_t(at)]);
            }
        }
        return;
    }

    const NoiseFormula formula(b, parameters.dither);
    const DitherRun run{formula, mask, half, errors, spacing, code_bits};
    const std::uint32_t start = random.state();
    // Without errors chunk k starts after k chunk_pixels draws.
    const std::vector<ChunkStart> starts =
        errors ? chunk_starts(chunks, start, first_error, spacing) : std::vector<ChunkStart>{};
    std::uint32_t end_state = start;
    parallel_for(chunks, [&](std::size_t chunk) {
        const auto begin = std::int32_t(chunk) * chunk_pixels;
        const std::int32_t end = std::min(pixels, begin + chunk_pixels);
        const std::uint64_t draws = errors ? starts[chunk].draws : std::uint64_t(begin);
        const std::uint32_t after = dither_stretch(image.data(), begin, end, RandomSource::advanced(start, draws),
                                                   errors ? starts[chunk].next : 0, run);
        if (chunk + 1 == chunks) end_state = after;  // the state after the last draw
    });
    random.set_state(end_state);
}
