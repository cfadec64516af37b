// The subband coder's inner loops (subband_lifting.cpp, plain; their AVX2
// twins in subband_avx2.cpp) and the lifting steps built on them.
//
// A lifting step reads two neighbours of each target sample and changes the
// target; every target is done by the same operations, one flat loop over
// t[j], a[j], b[j], where a and b are the neighbour rows lined up with the
// targets. A "sample" is `lanes` values side by side: one value for a row's
// transform, a strip of adjacent columns for a column's, so a column pass
// reads whole cache lines. Each value takes the plain code's operations in
// the same order (no fused multiply-add), so every path gives the same bits.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace subband_detail {

struct QuantisedRange {
    std::int32_t low, high;
};

// A 9/7 shade clamp8(round(gain q step + 128)) in integers. gain step is
// 2^t (gain 1 or 4, the step a power of two), and the shade is
// clamp8((q multiplier + offset) >> shift): for t >= 0 multiplier 2^t,
// offset 128, shift 0, the value itself; else multiplier 1, shift -t and
// offset 128 2^-t + 2^(-t-1), the floor of the value plus a half. That is
// its rounding of halves away from zero for a value of 0 or more; a value
// below 0 gives 0 or less, which the clamp takes to 0 as it takes the
// rounding.
struct ShadeScale {
    std::int32_t multiplier, offset;
    int shift;
};

struct Kernels {
    // t[j] = t[j] + c (a[j] + b[j]), and t[j] - c (a[j] + b[j]).
    void (*add_97)(double* t, const double* a, const double* b, std::size_t count, double c);
    void (*subtract_97)(double* t, const double* a, const double* b, std::size_t count, double c);
    // t[j] *= f.
    void (*scale_97)(double* t, std::size_t count, double f);
    // The last forward step with the scaling after it, t[j] = (t[j] + c (a[j]
    // + b[j])) f, and the first inverse one with the scaling before it, t[j]
    // = t[j] f - c (a[j] + b[j]): the same operations in the same order as
    // the step and the scaling apart.
    void (*add_scale_97)(double* t, const double* a, const double* b, std::size_t count, double c, double f);
    void (*scale_subtract_97)(double* t, const double* a, const double* b, std::size_t count, double f, double c);
    // The 5/3 predict, t[j] -= (a[j] + b[j]) >> 1, and its undoing (+=).
    void (*predict_53)(std::int32_t* t, const std::int32_t* a, const std::int32_t* b, std::size_t count);
    void (*unpredict_53)(std::int32_t* t, const std::int32_t* a, const std::int32_t* b, std::size_t count);
    // The 5/3 update, t[j] += (a[j] + b[j] + 2) >> 2, and its undoing (-=).
    void (*update_53)(std::int32_t* t, const std::int32_t* a, const std::int32_t* b, std::size_t count);
    void (*unupdate_53)(std::int32_t* t, const std::int32_t* a, const std::int32_t* b, std::size_t count);
    // The 9/7 quantiser, q[j] = round(c[j] / step), as c[j] times the
    // reciprocal of the step: a power of two, so both are exact and equal.
    // The coefficients are first scaled in place, c[j] *= f: a row's last
    // forward step (f 1 leaves them as they are). Both quantisers also give
    // the least and the greatest q (count >= 1).
    void (*quantise_97)(double* c, std::size_t count, double f, double reciprocal, std::int32_t* q,
                        QuantisedRange* range);
    // The 5/3 quantiser, q[j] = round(c[j] / 2^shift), halves away from zero.
    void (*quantise_53)(const std::int32_t* c, std::size_t count, int shift, std::int32_t* q, QuantisedRange* range);
    // The exact sum of c[j]^2.
    std::int64_t (*squares_53)(const std::int32_t* c, std::size_t count);
    // The restored coefficients c[j] = q[j] step and their shades in the band
    // picture, clamp8(round(gain q[j] step + 128)). The 9/7's are stored
    // times f, the row's first inverse step (f 1: as they are), as q[j]
    // times `factor` = step f: the step is a power of two, so step f is
    // exact and the one rounding of q step f is the same as that of (q step)
    // f. Their shades are exact in integers (ShadeScale); the 5/3's step is
    // a whole number and gain q step + 128 their shade.
    void (*restore_97)(const std::int32_t* q, std::size_t count, double factor, ShadeScale scale, double* c,
                       std::uint8_t* shade);
    void (*restore_53)(const std::int32_t* q, std::size_t count, std::int32_t step, std::int32_t gain,
                       std::int32_t* c, std::uint8_t* shade);
    // The 9/7 output pixels, clamp8(round(c[j] + 128)), and the 5/3's,
    // clamp8(c[j] + 128).
    void (*decode_97)(const double* c, std::size_t count, std::uint8_t* pixels);
    void (*decode_53)(const std::int32_t* c, std::size_t count, std::uint8_t* pixels);
    // The input pixels centred on 0, c[j] = p[j] - 128.
    void (*centre_97)(const std::uint8_t* pixels, std::size_t count, double* c);
    void (*centre_53)(const std::uint8_t* pixels, std::size_t count, std::int32_t* c);
    // A row to its split form, the ceil(n / 2) even values then the odd
    // ones, and back: out is not in.
    void (*split_97)(const double* in, std::size_t n, double* out);
    void (*merge_97)(const double* in, std::size_t n, double* out);
    void (*split_53)(const std::int32_t* in, std::size_t n, std::int32_t* out);
    void (*merge_53)(const std::int32_t* in, std::size_t n, std::int32_t* out);
};

// round(v), halves away from zero, as C's round, for |v| < 2^62 (the
// coefficients of bytes stay far below): the truncation and v minus it are
// exact; the sign is v's, so that -0.3 gives -0 as round does. Inlined and
// without branches, where the library's round is a call on the x86-64
// baseline.
inline double round_away(double v) {
    const double whole = double(std::int64_t(v)), fraction = v - whole;
    const double up = fraction >= 0.5 ? 1.0 : 0.0, down = fraction <= -0.5 ? 1.0 : 0.0;
    return std::copysign((whole + up) - down, v);
}

extern const Kernels plain_kernels;
extern const Kernels avx2_kernels;  // taken only where kernels() chooses it

// The processor's fastest kernels.
const Kernels& kernels();

// One level of a signal of n >= 2 samples in split form: `split` holds the
// ceil(n / 2) even samples, then the n / 2 odd ones, each `lanes` values.
// Forward runs the lifting steps and the scaling on it; inverse undoes them.
void forward_53(const Kernels& k, std::int32_t* split, int n, std::size_t lanes);
void inverse_53(const Kernels& k, std::int32_t* split, int n, std::size_t lanes);
void forward_97(const Kernels& k, double* split, int n, std::size_t lanes);
void inverse_97(const Kernels& k, double* split, int n, std::size_t lanes);

// The same transforms down a region's columns, done as steps on whole rows:
// the signal's samples are rows (all the region's columns side by side), in
// place and interleaved (row 2i even, 2i + 1 odd), so a step is one flat loop
// along a row and no column is gathered. Step s of a transform changes the
// rows of `column_step_rows[s]`; row `t` is changed from the rows above (`a`)
// and below (`b`) it in the symmetric extension, each `count` values long,
// `odd` saying which parity t has. The steps give each value the 1-D
// transform's operations in the same order. The 9/7's scaling is done inside
// the neighbouring operations: the even rows' in the last forward lifting
// step and the first inverse one; the odd rows' forward one by the quantiser
// (`odd_forward_scale`), their inverse one as they are restored
// (`odd_inverse_scale`), since between these nothing reads those rows.
enum class StepRows { even = 0, odd = 1, every = 2 };
inline constexpr StepRows forward_97_rows[] = {StepRows::odd, StepRows::even, StepRows::odd, StepRows::even};
inline constexpr StepRows inverse_97_rows[] = {StepRows::even, StepRows::odd, StepRows::even, StepRows::odd};
extern const double odd_forward_scale, odd_inverse_scale;
inline constexpr StepRows forward_53_rows[] = {StepRows::odd, StepRows::even};
inline constexpr StepRows inverse_53_rows[] = {StepRows::even, StepRows::odd};
void forward_97_step(const Kernels& k, int step, bool odd, double* t, const double* a, const double* b,
                     std::size_t count);
void inverse_97_step(const Kernels& k, int step, bool odd, double* t, const double* a, const double* b,
                     std::size_t count);
void forward_53_step(const Kernels& k, int step, bool odd, std::int32_t* t, const std::int32_t* a,
                     const std::int32_t* b, std::size_t count);
void inverse_53_step(const Kernels& k, int step, bool odd, std::int32_t* t, const std::int32_t* a,
                     const std::int32_t* b, std::size_t count);

}  // namespace subband_detail
