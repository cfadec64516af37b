#include "pcm_code.h"

#include "cpu_features.h"
#include "fresh_buffers.h"
#include "parallel.h"
#include "pcm_kernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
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
void dither_pixels(std::uint8_t* pixels, std::int32_t count, std::uint32_t& state, const DitherNoise& formula,
                   int mask, int half) {
    for (std::int32_t i = 0; i < count; ++i) {
        state = state * RandomSource::multiplier + RandomSource::increment;
        const int draw = int((state >> 16) & 0x7FFFu);
        const int n = draw == 32767 ? formula.last_noise : int(double(draw) * formula.u - formula.t);
        const int x = ((std::clamp(pixels[i] + n, 0, 255) & mask) | half) - n;
        pixels[i] = std::uint8_t(std::clamp(x, 0, 255));
    }
}

}  // namespace

namespace pcm_detail {

const Kernels plain_kernels{dither_pixels};

const Kernels& kernels() { return use_avx2() ? avx2_kernels : plain_kernels; }

}  // namespace pcm_detail

namespace {

// Dithers, quantises and undithers `count` pixels whose draws are the next
// `count` of the generator.
void dither_run(std::uint8_t* pixels, std::int32_t count, std::uint32_t& state, const NoiseFormula& formula, int mask,
                int half) {
    kernels().dither(pixels, count, state,
                     {formula.u, formula.t, formula.u_single, formula.t_single, formula.last_noise, formula.exact_in_single},
                     mask, half);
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

// The error positions depend on the draws alone, not on the pixels. Number
// the draws from the state before pixel 0's dither draw: every pixel draws
// its dither, and an error pixel two more after it (gap, then bit), so the
// error at pixel e with j errors before it makes its gap draw as draw
// n = e + 2 + 2 j, and the next error's gap draw is n + trunc(f v / 32768) + 3,
// v the value of draw n: a function of n alone. Two walks of that rule
// that meet at one draw go on together, and two walks started apart meet
// after about f / 2 steps of each, as a rule (each lands on one of the other's
// draws with a chance of about 2 / f a step). So stretches of draws are walked
// side by side, each from a guessed start, and one walk in order then follows
// the true chain into every stretch only until it meets that stretch's walk
// (through the whole stretch where they do not meet, as at large f, where
// errors are few).
class GapChain {
public:
    GapChain(std::uint32_t start, int spacing) : start_(start), spacing_(spacing) {
        // The map of k draws, s -> jump_a[k] s + jump_c[k], k up to f + 3.
        jump_a_.resize(std::size_t(spacing) + 4);
        jump_c_.resize(std::size_t(spacing) + 4);
        std::uint32_t a = 1, c = 0;
        for (std::size_t k = 0; k < jump_a_.size(); ++k) {
            jump_a_[k] = a;
            jump_c_[k] = c;
            a *= RandomSource::multiplier;
            c = c * RandomSource::multiplier + RandomSource::increment;
        }
    }

    // A place on a walk: the draw and the state it leaves.
    struct Place {
        std::uint64_t draw;
        std::uint32_t state;
    };

    Place at(std::uint64_t draw) const { return {draw, RandomSource::advanced(start_, draw)}; }

    // From one gap draw to the next error's.
    void step(Place& place) const {
        const int value = int((place.state >> 16) & 0x7FFFu);
        const auto draws = std::size_t((spacing_ * value) / 32768 + 3);
        place.draw += draws;
        place.state = jump_a_[draws] * place.state + jump_c_[draws];
    }

private:
    std::uint32_t start_;
    int spacing_;
    std::vector<std::uint32_t> jump_a_, jump_c_;
};

// Draws per stretch of the side-by-side walks: 4096 x 4096 makes some 260.
constexpr std::uint64_t stretch_draws = std::uint64_t(1) << 16;

// The gap draws of the true chain, stretch by stretch: those the walk in
// order made itself, then those of the stretch's own walk from where the
// two met.
struct StretchErrors {
    std::vector<std::uint64_t> walked;
    std::vector<std::uint64_t> guessed;  // the stretch's own walk
    std::size_t met = 0;                 // guessed[met..] belong to the chain
    std::uint64_t errors_before = 0;
};

std::vector<ChunkStart> chunk_starts(std::size_t chunks, std::int32_t pixels, std::uint32_t start,
                                     std::int32_t first_error, int spacing) {
    std::vector<ChunkStart> starts(chunks);
    if (chunks <= 1) {
        if (chunks == 1) starts[0] = {0, first_error};
        return starts;
    }
    if (spacing <= 1) {
        // Every gap is 1 and the first position 0: every pixel is an error and
        // makes three draws (the walks would step by 3 and never meet).
        for (std::size_t chunk = 0; chunk < chunks; ++chunk)
            starts[chunk] = {3 * std::uint64_t(chunk) * chunk_pixels, std::int32_t(chunk) * chunk_pixels};
        return starts;
    }
    const GapChain chain(start, spacing);
    // About P (1 + 2 / (f / 2 + 1)) draws in all for P pixels; the stretches
    // stop short of that, and the walk in order goes on past them to the first
    // error position at or past P.
    const auto expected = std::uint64_t(double(pixels) * (1.0 + 2.0 / (double(spacing) / 2.0 + 1.0)));
    const std::size_t guessed_stretches = std::size_t(expected / stretch_draws);
    std::vector<StretchErrors> stretches(guessed_stretches + 1);  // the last one: the walk's tail
    std::vector<GapChain::Place> exits(guessed_stretches);
    // Each walk is one chain of dependent multiplications: four of them step
    // side by side, which the processor overlaps.
    constexpr std::size_t side_by_side = 4;
    parallel_for((guessed_stretches + side_by_side - 1) / side_by_side, [&](std::size_t group) {
        const std::size_t first = group * side_by_side;
        const std::size_t count = std::min(side_by_side, guessed_stretches - first);
        std::array<GapChain::Place, side_by_side> places{};
        for (std::size_t i = 0; i < count; ++i) {
            places[i] = chain.at((first + i) * stretch_draws);
            stretches[first + i].guessed.reserve(std::size_t(stretch_draws / (std::uint64_t(spacing) / 2 + 2)) + 64);
        }
        for (bool going = true; going;) {
            going = false;
            for (std::size_t i = 0; i < count; ++i)
                if (places[i].draw < (first + i + 1) * stretch_draws) {
                    stretches[first + i].guessed.push_back(places[i].draw);
                    chain.step(places[i]);
                    going = true;
                }
        }
        for (std::size_t i = 0; i < count; ++i) exits[first + i] = places[i];
    });

    GapChain::Place place = chain.at(std::uint64_t(first_error) + 2);
    std::uint64_t errors = 0;
    for (std::size_t k = 0; k < guessed_stretches; ++k) {
        StretchErrors& stretch = stretches[k];
        stretch.errors_before = errors;
        const std::uint64_t end = (k + 1) * stretch_draws;
        const std::vector<std::uint64_t>& guessed = stretch.guessed;
        std::size_t met = 0;
        while (place.draw < end) {
            while (met < guessed.size() && guessed[met] < place.draw) ++met;
            if (met < guessed.size() && guessed[met] == place.draw) break;
            stretch.walked.push_back(place.draw);
            chain.step(place);
        }
        if (place.draw < end) {
            place = exits[k];
        } else {
            met = guessed.size();
        }
        stretch.met = met;
        errors += stretch.walked.size() + (guessed.size() - met);
    }
    StretchErrors& tail = stretches.back();
    tail.errors_before = errors;
    for (;; chain.step(place)) {
        tail.walked.push_back(place.draw);
        const auto pixel = std::int64_t(place.draw) - 2 - 2 * std::int64_t(errors + tail.walked.size() - 1);
        if (pixel >= pixels) break;
    }

    // The pixel of the i-th error of a stretch, and of every stretch's last
    // error; both rise. Chunk c takes the first error at or after its first
    // pixel: found by halving, first the stretch, then within it.
    auto count_of = [&](const StretchErrors& stretch) {
        return stretch.walked.size() + (stretch.guessed.size() - stretch.met);
    };
    auto pixel_of = [&](const StretchErrors& stretch, std::size_t i) {
        const std::uint64_t draw =
            i < stretch.walked.size() ? stretch.walked[i] : stretch.guessed[stretch.met + i - stretch.walked.size()];
        return std::int64_t(draw) - 2 - 2 * std::int64_t(stretch.errors_before + i);
    };
    std::vector<std::int64_t> last_pixels(stretches.size());
    for (std::size_t k = 0; k < stretches.size(); ++k) {
        const std::size_t count = count_of(stretches[k]);
        last_pixels[k] = count == 0 ? (k == 0 ? -1 : last_pixels[k - 1]) : pixel_of(stretches[k], count - 1);
    }
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
        const std::int64_t first_pixel = std::int64_t(chunk) * chunk_pixels;
        const auto k = std::size_t(std::lower_bound(last_pixels.begin(), last_pixels.end(), first_pixel) - last_pixels.begin());
        const StretchErrors& stretch = stretches[k];
        std::size_t low = 0, high = count_of(stretch) - 1;  // the error sought lies in low..high
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (pixel_of(stretch, middle) >= first_pixel)
                high = middle;
            else
                low = middle + 1;
        }
        starts[chunk] = {std::uint64_t(first_pixel) + 2 * (stretch.errors_before + low),
                         std::int32_t(pixel_of(stretch, low))};
    }
    return starts;
}

}  // namespace

Result<std::vector<std::uint8_t>> pcm_code(GreyView picture, const PcmParameters& parameters, RandomSource& random,
                                           const SeedSource& seed) {
    std::vector<std::uint8_t> coded;
    try {
        resize_fresh_buffers({&coded}, picture.pixels.size());
    } catch (const std::bad_alloc&) {
        return Failure{"not enough memory for the coder"};
    }
    pcm_code_into(picture, coded, parameters, random, seed);
    return coded;
}

void pcm_code_into(GreyView picture, std::span<std::uint8_t> coded, const PcmParameters& parameters,
                   RandomSource& random, const SeedSource& seed) {
    const std::span<const std::uint8_t> input = picture.pixels;
    const int b = parameters.bits;
    const bool dithered = parameters.dither != 0.0 && b != 0;
    const bool errors = parameters.error_probability != 0.0;
    if (b == 0 && parameters.dither == 0.0 && !errors) return copy_side_by_side(input, coded);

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
    const std::int32_t pixels = std::int32_t(coded.size());
    const std::size_t chunks = (coded.size() + std::size_t(chunk_pixels) - 1) / std::size_t(chunk_pixels);

    if (!dithered) {
        // Without dither every pixel is quantised alike; the channel then
        // touches only its error positions, in order, two draws each.
        if (b != 0)
            parallel_ranges(coded.size(), std::size_t(chunk_pixels),
                            [input, coded, mask, half](std::size_t begin, std::size_t end) {
                                for (std::size_t i = begin; i < end; ++i)
                                    coded[i] = std::uint8_t((input[i] & mask) | half);
                            });
        else
            copy_side_by_side(input, coded);
        if (errors) {
            Channel channel{random, spacing, code_bits, first_error};
            while (channel.next < pixels) {
                const std::int32_t at = channel.next;
                coded[std::size_t(at)] = channel.flip(coded[std::size_t(at)]);
            }
        }
        return;
    }

    const NoiseFormula formula(b, parameters.dither);
    const DitherRun run{formula, mask, half, errors, spacing, code_bits};
    const std::uint32_t start = random.state();
    // Without errors chunk k starts after k chunk_pixels draws.
    const std::vector<ChunkStart> starts =
        errors ? chunk_starts(chunks, pixels, start, first_error, spacing) : std::vector<ChunkStart>{};
    std::uint32_t end_state = start;
    parallel_for(chunks, [&](std::size_t chunk) {
        const auto begin = std::int32_t(chunk) * chunk_pixels;
        const std::int32_t end = std::min(pixels, begin + chunk_pixels);
        const std::uint64_t draws = errors ? starts[chunk].draws : std::uint64_t(begin);
        std::memcpy(coded.data() + begin, input.data() + begin, std::size_t(end - begin));
        const std::uint32_t after = dither_stretch(coded.data(), begin, end, RandomSource::advanced(start, draws),
                                                   errors ? starts[chunk].next : 0, run);
        if (chunk + 1 == chunks) end_state = after;  // the state after the last draw
    });
    random.set_state(end_state);
}
