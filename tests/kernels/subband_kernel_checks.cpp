// The subband coder's kernels, on the constants of its lifting steps, the
// power-of-two steps of its quantisers and the coefficients' range. Halves
// are odd sums for the 5/3's shifts, coefficients on (k + 1/2) steps for the
// quantisers and values on a half for the 9/7's pixels; extremes reach the
// ends of the range each kernel's integers hold without overflow.
#include <cmath>

#include "kernel_check.h"
#include "subband_kernels.h"

namespace {

using namespace subband_detail;

// The lifting constants alpha, beta, gamma, delta and K of the 9/7 bank.
constexpr double lifting_constants[] = {-1.586134342059924, -0.052980118572961, 0.882911075530934, 0.443506852043971};
constexpr double K = 1.230174104914001;

// Both ends of the draw are included, so 0..3 covers the four constants.
double lifting_constant(Random& random) { return lifting_constants[random.integer(0, 3)]; }
double scaling(Random& random) { return random.pick({K, 1.0 / K, odd_forward_scale, odd_inverse_scale, 1.0}); }

const Kernels& on(Path path) { return table_on(path, plain_kernels, avx2_kernels); }

// --- Lifting steps ------------------------------------------------------

struct Lift97 {
    // The kernels write t and take a and b as constant sources; c and f are the factors, and a
    // kernel that takes one factor leaves the other unused.
    Padded<double> t, a, b;
    double c, f;
};

Lift97 lift_97(const CallShape& shape, Random& random) {
    // The three rows share one length and one offset. The constant is drawn before the scaling,
    // since braces evaluate from left to right, and so a seed repeats both.
    Lift97 s{Padded<double>(shape.length, shape.offset), Padded<double>(shape.length, shape.offset),
             Padded<double>(shape.length, shape.offset), lifting_constant(random), scaling(random)};
    for (Padded<double>* v : {&s.t, &s.a, &s.b}) fill_reals(v->values(), shape.fill, random, -2000.0, 2000.0, 0.25);
    return s;
}

// The sources are not compared, as the kernels take them through pointers to const; the target is
// both read and written.
void lift_97_outputs(const Lift97& s, Outputs& out) { out.add("targets", s.t); }

using Step97 = void (*Kernels::*)(double*, const double*, const double*, std::size_t, double);
using ScaledStep97 = void (*Kernels::*)(double*, const double*, const double*, std::size_t, double, double);

// The entry is a pointer to a member of Kernels, so the same value picks the kernel out of the
// plain table or the AVX2 one. The lambdas copy it, as the check outlives this call.
KernelCheck step_97(const char* name, Step97 entry) {
    return {name, lengths_through(0, 67), true, 2048, "2048 values",
            [entry](const CallShape& shape, Random& random) {
                return call_on(
                    lift_97(shape, random),
                    [entry](Lift97& s, Path path) { (on(path).*entry)(s.t.data(), s.a.data(), s.b.data(), s.t.size(), s.c); },
                    lift_97_outputs);
            }};
}

// The two scaled steps have the same signature, so the type cannot tell their orders of factors
// apart and the run compares the entry itself. A further kernel of this type would be given (c, f)
// unless it is named there too.
KernelCheck scaled_step_97(const char* name, ScaledStep97 entry) {
    return {name, lengths_through(0, 67), true, 2048, "2048 values",
            [entry](const CallShape& shape, Random& random) {
                return call_on(
                    lift_97(shape, random),
                    [entry](Lift97& s, Path path) {
                        // add_scale_97 takes (c, f), scale_subtract_97 (f, c): each its own order.
                        const bool scale_first = entry == &Kernels::scale_subtract_97;
                        (on(path).*entry)(s.t.data(), s.a.data(), s.b.data(), s.t.size(), scale_first ? s.f : s.c,
                                          scale_first ? s.c : s.f);
                    },
                    lift_97_outputs);
            }};
}

// Scales t in place by f. The sources and the lifting constant are drawn with the shared state but
// play no part.
KernelCheck scale_97() {
    return {"scale_97", lengths_through(0, 67), true, 2048, "2048 values", [](const CallShape& shape, Random& random) {
                return call_on(
                    lift_97(shape, random), [](Lift97& s, Path path) { on(path).scale_97(s.t.data(), s.t.size(), s.f); },
                    lift_97_outputs);
            }};
}

// The 5/3's integers: sums of two never overflow.
constexpr std::int32_t reach_53 = 1 << 29;

struct Lift53 {
    Padded<std::int32_t> t, a, b;
};

using Step53 = void (*Kernels::*)(std::int32_t*, const std::int32_t*, const std::int32_t*, std::size_t);

// Serves the four integer steps, which share one signature; the entry given picks the one to run.
KernelCheck step_53(const char* name, Step53 entry) {
    return {name, lengths_through(0, 67), true, 2048, "2048 values",
            [entry](const CallShape& shape, Random& random) {
                Lift53 s{Padded<std::int32_t>(shape.length, shape.offset), Padded<std::int32_t>(shape.length, shape.offset),
                         Padded<std::int32_t>(shape.length, shape.offset)};
                // Random values stay within 2^20, and the other fills within 2^29. Two neighbours
                // at the wide end add up to 2^30 = 1073741824, which an int32 holds with room for
                // a small rounding term.
                for (Padded<std::int32_t>* v : {&s.t, &s.a, &s.b})
                    fill_integers(v->values(), shape.fill, random, shape.fill == Fill::random ? -(1 << 20) : -reach_53,
                                  shape.fill == Fill::random ? 1 << 20 : reach_53);
                return call_on(
                    std::move(s),
                    [entry](Lift53& state, Path path) {
                        (on(path).*entry)(state.t.data(), state.a.data(), state.b.data(), state.t.size());
                    },
                    [](const Lift53& state, Outputs& out) { out.add("targets", state.t); });
            }};
}

// --- Quantisers and their counting --------------------------------------

void range_outputs(Outputs& out, const QuantisedRange& range) {
    // The range is a result of its own beside the quantised values: a path could quantise each
    // value rightly and still miss the least or greatest, for instance in the last few values
    // after its whole vectors.
    out.add_value("least", range.low);
    out.add_value("greatest", range.high);
}

struct Quantise97 {
    Padded<double> c;
    double f, reciprocal;
    Padded<std::int32_t> q;
    // Starts from the same value on both paths; the kernel gets its address and fills it in.
    QuantisedRange range{};
};

std::unique_ptr<KernelCall> quantise_97_call(const CallShape& shape, Random& random) {
    const int exponent = shape.timed ? 3 : random.integer(-6, 8);
    // A power of two has an exact reciprocal, so multiplying by it loses nothing: exponent 3 gives
    // step 8 and reciprocal 0.125, exponent -6 gives 1/64 and 64.
    const double step = std::ldexp(1.0, exponent);
    // Halves need the scaling 1, which keeps them exact.
    const double f = shape.fill == Fill::halves || random.chance(0.5) ? 1.0 : odd_forward_scale;
    Quantise97 s{Padded<double>(shape.length, shape.offset), f, 1.0 / step, Padded<std::int32_t>(shape.length, shape.offset)};
    // The bounds grow with the step, so the quotient before scaling stays within 2^28 for every
    // exponent: step 8 allows 2^31, and an eighth of that is 2^28, well inside an int32.
    fill_reals(s.c.values(), shape.fill, random, -std::ldexp(1.0, 28) * step, std::ldexp(1.0, 28) * step, step);
    // Replaces the wide random fill by values within 3000 / 16 = 187.5 steps of zero; a draw over
    // 2^28 steps would hardly ever give a small quotient or a zero.
    if (shape.fill == Fill::random)
        for (double& c : s.c.values()) c = random.real(-3000.0, 3000.0) * step / 16.0;
    return call_on(
        std::move(s),
        [](Quantise97& state, Path path) {
            on(path).quantise_97(state.c.data(), state.c.size(), state.f, state.reciprocal, state.q.data(), &state.range);
        },
        [](const Quantise97& state, Outputs& out) {
            // The coefficients are compared as well as the quantised values, so a difference in
            // what a path leaves in its input row is found too.
            out.add("coefficients", state.c);
            out.add("quantised", state.q);
            range_outputs(out, state.range);
        });
}

struct Quantise53 {
    Padded<std::int32_t> c;
    int shift;
    Padded<std::int32_t> q;
    QuantisedRange range{};
};

std::unique_ptr<KernelCall> quantise_53_call(const CallShape& shape, Random& random) {
    const int shift = shape.timed ? 3 : random.integer(0, 10);
    // The shift stands for a step of 2^shift, from 1 to 1024.
    Quantise53 s{Padded<std::int32_t>(shape.length, shape.offset), shift, Padded<std::int32_t>(shape.length, shape.offset)};
    // At most 2^30 in size, so a value can be negated or have half a step of up to 512 added
    // without overflow.
    fill_integers(s.c.values(), shape.fill, random, -(1 << 30), 1 << 30);
    // The zeros, highest and extremes fills keep the values they were given above; the other two
    // are drawn anew.
    for (std::int32_t& c : s.c.values()) {
        if (shape.fill == Fill::random) c = random.integer(-(1 << 16), 1 << 16);
        // Puts values midway between two steps: shift 3 and a draw of 5 give 40 + 4 = 44, which is
        // 5.5 steps of 8, and a draw of -5 gives -36, which is -4.5. With shift 0 the half is 0
        // and the value is whole.
        if (shape.fill == Fill::halves) c = (random.integer(-4096, 4096) << shift) + ((1 << shift) >> 1);
    }
    return call_on(
        std::move(s),
        [](Quantise53& state, Path path) {
            on(path).quantise_53(state.c.data(), state.c.size(), state.shift, state.q.data(), &state.range);
        },
        [](const Quantise53& state, Outputs& out) {
            out.add("quantised", state.q);
            range_outputs(out, state.range);
        });
}

struct Squares {
    Padded<std::int32_t> c;
    // One square of 2^28 is already 2^56, so the sum needs 64 bits. It is a whole number, so the
    // order in which a path adds the squares does not change it.
    std::int64_t sum = 0;
};

std::unique_ptr<KernelCall> squares_call(const CallShape& shape, Random& random) {
    Squares s{Padded<std::int32_t>(shape.length, shape.offset)};
    fill_integers(s.c.values(), shape.fill, random, -(1 << 28), 1 << 28);
    return call_on(
        std::move(s), [](Squares& state, Path path) { state.sum = on(path).squares_53(state.c.data(), state.c.size()); },
        [](const Squares& state, Outputs& out) { out.add_value("sum", state.sum); });
}

// --- Restoring, decoding and centring -----------------------------------

// A band's quantised values: small as most are, or reaching far.
void fill_quantised(std::span<std::int32_t> q, Fill fill, Random& random) {
    // The wide fill stands for zeros, highest and extremes; random and halves are overwritten with
    // -300..300 just below.
    fill_integers(q, fill, random, -(1 << 20), 1 << 20);
    if (fill == Fill::random || fill == Fill::halves)
        for (std::int32_t& v : q) v = random.integer(-300, 300);
}

// Serves both restoring kernels. The 9/7's takes the factor and writes c97, the 5/3's takes step
// and gain and writes c53; both read q and the scale and write the shades.
struct Restore {
    Padded<std::int32_t> q;
    double factor;
    ShadeScale scale;
    std::int32_t step, gain;
    Padded<double> c97;
    Padded<std::int32_t> c53;
    Padded<std::uint8_t> shade;
};

Restore restore_state(const CallShape& shape, Random& random) {
    const int exponent = shape.timed ? 3 : random.integer(-6, 8);
    // gain step = 2^t, the shade clamp8((q multiplier + offset) >> shift).
    const int t = shape.timed ? 3 : random.integer(-8, 10);
    // For t = 3 the scale is {8, 128, 0}, and q = 5 gives 40 + 128 = 168. For t = -2 it is {1,
    // 514, 2}: the 2 within 514 is half of 4 and makes the shift round, so q = 5 gives 519 >> 2 =
    // 129 and q = 6 gives 520 >> 2 = 130.
    const ShadeScale scale = t >= 0 ? ShadeScale{std::int32_t(1) << t, 128, 0}
                                    : ShadeScale{1, (128 << -t) + (1 << (-t - 1)), -t};
    // Factor, step and gain are drawn apart from the scale, so shades and coefficients need not
    // belong together; the comparison needs only the same parameters on both paths. The greatest
    // integers still fit: q = 2^20 with step 256 and gain 4 makes 2^30, and so does 2^20 times the
    // multiplier 2^10.
    Restore s{Padded<std::int32_t>(shape.length, shape.offset),
              std::ldexp(1.0, exponent) * (random.chance(0.5) ? 1.0 : odd_inverse_scale),
              scale,
              std::int32_t(1) << (shape.timed ? 3 : random.integer(0, 8)),
              random.pick<std::int32_t>({1, 4}),
              Padded<double>(shape.length, shape.offset),
              Padded<std::int32_t>(shape.length, shape.offset),
              Padded<std::uint8_t>(shape.length, shape.offset)};
    fill_quantised(s.q.values(), shape.fill, random);
    return s;
}

std::unique_ptr<KernelCall> restore_97_call(const CallShape& shape, Random& random) {
    return call_on(
        restore_state(shape, random),
        [](Restore& s, Path path) { on(path).restore_97(s.q.data(), s.q.size(), s.factor, s.scale, s.c97.data(), s.shade.data()); },
        [](const Restore& s, Outputs& out) {
            // One call writes the coefficients and the shades, so both are compared.
            out.add("coefficients", s.c97);
            out.add("shades", s.shade);
        });
}

std::unique_ptr<KernelCall> restore_53_call(const CallShape& shape, Random& random) {
    return call_on(
        restore_state(shape, random),
        [](Restore& s, Path path) { on(path).restore_53(s.q.data(), s.q.size(), s.step, s.gain, s.c53.data(), s.shade.data()); },
        [](const Restore& s, Outputs& out) {
            // The coefficients here are integers, from step and gain; the factor and c97 of the
            // shared state go unused.
            out.add("coefficients", s.c53);
            out.add("shades", s.shade);
        });
}

struct Decode97 {
    Padded<double> c;
    Padded<std::uint8_t> pixels;
};

std::unique_ptr<KernelCall> decode_97_call(const CallShape& shape, Random& random) {
    // The extremes of 1e15 lie far outside an int32, so the paths agree only if they bring such
    // values into a byte's range alike.
    Decode97 s{Padded<double>(shape.length, shape.offset), Padded<std::uint8_t>(shape.length, shape.offset)};
    // Halves: c + 128 on a half, 0.5 below 0 to 0.5 above 255.
    fill_reals(s.c.values(), shape.fill, random, shape.fill == Fill::extremes ? -1e15 : -129.0,
               shape.fill == Fill::extremes ? 1e15 : 128.0);
    return call_on(
        std::move(s), [](Decode97& state, Path path) { on(path).decode_97(state.c.data(), state.c.size(), state.pixels.data()); },
        [](const Decode97& state, Outputs& out) { out.add("pixels", state.pixels); });
}

struct Decode53 {
    Padded<std::int32_t> c;
    Padded<std::uint8_t> pixels;
};

std::unique_ptr<KernelCall> decode_53_call(const CallShape& shape, Random& random) {
    Decode53 s{Padded<std::int32_t>(shape.length, shape.offset), Padded<std::uint8_t>(shape.length, shape.offset)};
    fill_integers(s.c.values(), shape.fill, random, -(1 << 30), 1 << 30);
    // Values of -140..140 taken about 128 run from -12 to 268, a little past both ends of a byte,
    // so most pixels come out unclamped and some are cut. The other fills keep the reach of 2^30,
    // where adding 128 still fits.
    if (shape.fill == Fill::random || shape.fill == Fill::halves)
        for (std::int32_t& c : s.c.values()) c = random.integer(-140, 140);
    return call_on(
        std::move(s), [](Decode53& state, Path path) { on(path).decode_53(state.c.data(), state.c.size(), state.pixels.data()); },
        [](const Decode53& state, Outputs& out) { out.add("pixels", state.pixels); });
}

template <class T>
struct Centre {
    Padded<std::uint8_t> pixels;
    Padded<T> c;
};

// One maker for both banks, with T the type of the coefficients: double for the 9/7, int32 for the
// 5/3.
template <class T>
std::unique_ptr<KernelCall> centre_call(const CallShape& shape, Random& random) {
    Centre<T> s{Padded<std::uint8_t>(shape.length, shape.offset), Padded<T>(shape.length, shape.offset)};
    fill_bytes(s.pixels.values(), shape.fill, random);
    return call_on(
        std::move(s),
        [](Centre<T>& state, Path path) {
            // The choice must be made at compile time: in a plain if, the branch not taken would
            // still have to compile, and its kernel wants a pointer to the other type.
            if constexpr (std::is_same_v<T, double>)
                on(path).centre_97(state.pixels.data(), state.pixels.size(), state.c.data());
            else
                on(path).centre_53(state.pixels.data(), state.pixels.size(), state.c.data());
        },
        [](const Centre<T>& state, Outputs& out) { out.add("coefficients", state.c); });
}

// --- Rows to their split form and back ----------------------------------

template <class T>
struct Reorder {
    // Source and result are separate rows of one length and offset, so no value is overwritten
    // before it is read.
    Padded<T> in, out;
};

// Splitting and merging share this signature in each type. The row is filled with arbitrary
// values, not with an already split one, since each path only has to move the same values to the
// same places.
template <class T>
KernelCheck reorder(const char* name, void (*Kernels::*entry)(const T*, std::size_t, T*)) {
    return {name, lengths_through(0, 67), true, 2048, "2048 values",
            [entry](const CallShape& shape, Random& random) {
                Reorder<T> s{Padded<T>(shape.length, shape.offset), Padded<T>(shape.length, shape.offset)};
                // These kernels only move values, so the ranges need no care for overflow or
                // rounding; wide ones make it likely that a misplaced value differs from the right
                // one.
                if constexpr (std::is_same_v<T, double>)
                    fill_reals(s.in.values(), shape.fill, random, -1e6, 1e6);
                else
                    fill_integers(s.in.values(), shape.fill, random, -reach_53, reach_53);
                return call_on(
                    std::move(s),
                    [entry](Reorder<T>& state, Path path) { (on(path).*entry)(state.in.data(), state.in.size(), state.out.data()); },
                    [](const Reorder<T>& state, Outputs& out) { out.add("row", state.out); });
            },
            false};
}

// Wraps a maker that needs no further parameter into a check. The first length is raised to 1 for
// kernels that must have at least one value.
KernelCheck values_check(const char* name, std::unique_ptr<KernelCall> (*make)(const CallShape&, Random&),
                         std::size_t first = 0) {
    return {name, lengths_through(first, 67), true, 2048, "2048 values", make};
}

}  // namespace

// A kernel added to the table needs a line here under a name of its own: EveryEntryHasItsCheck
// compares the number of distinct names with the table's entries, and fails on a missing or a
// repeated one. The name given is just a label for messages and tests; what runs is the entry or
// maker beside it, so the two must be kept in step by hand.
KernelTable subband_kernel_table() {
    return kernel_table(
        "subband", plain_kernels, avx2_kernels, kernels,
        {step_97("add_97", &Kernels::add_97), step_97("subtract_97", &Kernels::subtract_97), scale_97(),
         scaled_step_97("add_scale_97", &Kernels::add_scale_97),
         scaled_step_97("scale_subtract_97", &Kernels::scale_subtract_97), step_53("predict_53", &Kernels::predict_53),
         step_53("unpredict_53", &Kernels::unpredict_53), step_53("update_53", &Kernels::update_53),
         step_53("unupdate_53", &Kernels::unupdate_53),
         // The quantisers give a range, of one value at the least.
         values_check("quantise_97", quantise_97_call, 1), values_check("quantise_53", quantise_53_call, 1),
         values_check("squares_53", squares_call), values_check("restore_97", restore_97_call),
         values_check("restore_53", restore_53_call), values_check("decode_97", decode_97_call),
         values_check("decode_53", decode_53_call), values_check("centre_97", centre_call<double>),
         values_check("centre_53", centre_call<std::int32_t>), reorder<double>("split_97", &Kernels::split_97),
         reorder<double>("merge_97", &Kernels::merge_97), reorder<std::int32_t>("split_53", &Kernels::split_53),
         reorder<std::int32_t>("merge_53", &Kernels::merge_53)});
}
