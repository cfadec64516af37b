// Subband coding: a dyadic wavelet decomposition by JPEG 2000's two filter
// banks (T.800 Annex F), a uniform quantiser with a step for each band, the
// finest levels set to zero, and the inverse.
//
// The arithmetic is fixed to the bit:
// - 1-D, on y[0..n-1]; a signal of length 1 is left as it is. Whole-sample
//   symmetric extension of the current values at each step: y[-k] = y[k],
//   y[n-1+k] = y[n-1-k]; left and right are a sample's two neighbours there.
//   - 5/3 on int32 with floor division (arithmetic shift): every odd sample
//     y[2i+1] -= floor((y[2i] + y[2i+2]) / 2); then every even sample
//     y[2i] += floor((y[2i-1] + y[2i+1] + 2) / 4). The inverse undoes the
//     even step, then the odd one.
//   - 9/7 on doubles, alpha = -1.586134342059924, beta = -0.052980118572961,
//     gamma = 0.882911075530934, delta = 0.443506852043971,
//     K = 1.230174104914001: odd y += alpha (left + right); even y += beta
//     (left + right); odd y += gamma (left + right); even y += delta
//     (left + right); then even y *= 1.0 / K and odd y *= K. Each step
//     finishes on all samples before the next; (left + right) is added
//     first. The inverse: even y *= K, odd y *= 1.0 / K (the same double),
//     then the four steps in reverse order with -=.
//   - After a forward transform the even samples (low band) move in order
//     to the first ceil(n / 2) places, the odd ones (high band) follow; an
//     inverse interleaves them back first.
// - 2-D: level 1 on the whole image (p - 128), level l + 1 on the top-left
//   ceil(w / 2) x ceil(h / 2) of level l's w x h; a level transforms every
//   row of its region, then every column. Detail bands: HL top right, LH
//   bottom left, HH bottom right; after level L the top-left is LL. The
//   inverse runs levels L down to 1, each undoing its columns, then its rows.
// - Neither bank is orthonormal: a 1-D low band has DC gain 1, a high band
//   Nyquist gain 2, so a band is 2^e times an orthonormal bank's, e = -L for
//   LL, -(l - 1) for HL and LH of level l, 2 - l for HH of level l.
// - Band steps: weighted, step_b = step 2^e (exact), for 5/3 at least 1 (an
//   integer: the step is a power of two), the step an orthonormal bank
//   would take; uniform, step_b = step in every band.
// - q = round(c / step_b) (halves away from zero; exact as c times the
//   power-of-two reciprocal), restored as q step_b; the bands of levels
//   1..zeroed (level 1 the finest) are all 0.
// - Output pixel: 5/3 clamp8(c + 128); 9/7 clamp8(round(c + 128)).
// - Rate: the sum over the 3L + 1 bands, from level 1 (HL, LH, HH) to level
//   L, then LL, of the band's samples times the entropy of its q, / (C R);
//   zeroed bands count 0.
// - Energy, in the orthonormal scale whatever the steps: a band's sum of
//   (c 2^-e)^2 (before quantising, zeroed bands too); 9/7 in doubles over
//   its rows top to bottom, each left to right, 5/3 exactly, then rounded to
//   a double. The total is the sum of the bands' sums in the rate's order,
//   and a band's share its sum / the total (0 for every band when the total
//   is 0).
// - Band picture: the restored coefficients in place, the low band as
//   clamp8(round(c' + 128)), the detail bands as clamp8(round(4 c' + 128)).
// - Error image: clamp8(5 (decoded - input) + 128).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "grey_view.h"
#include "result.h"

enum class SubbandFilter { integer_53, irreversible_97 };

// How a band's step follows from the quantiser step: scaled to the band's
// gain against an orthonormal bank (weighted), or the same in every band.
enum class SubbandSteps { weighted, uniform };

struct SubbandParameters {
    SubbandFilter filter = SubbandFilter::irreversible_97;
    int levels = 3;  // L: 1..5
    int step = 8;    // the quantiser step: 1, 2, 4, ..., 64
    int zeroed = 0;  // D: the finest levels set to 0, 0..L
    SubbandSteps steps = SubbandSteps::weighted;
};

// Whether the parameters are ones the coder takes; the failure says which is wrong.
Result<void> check_subband_parameters(const SubbandParameters& parameters);

// One level of the 1-D transforms, in place: forward leaves the low band in
// the first ceil(n / 2) places and the high band after it; inverse takes
// that layout back to the signal.
void subband_forward_53(std::span<std::int32_t> signal);
void subband_inverse_53(std::span<std::int32_t> signal);
void subband_forward_97(std::span<double> signal);
void subband_inverse_97(std::span<double> signal);

enum class SubbandOrientation { HL, LH, HH, LL };

// One band's place and figures. Bands are listed in the rate's order: level
// 1 HL, LH, HH, level 2 ..., level L, then LL.
struct SubbandBand {
    int level = 1;  // 1 the finest; LL has level L
    SubbandOrientation orientation = SubbandOrientation::LL;
    int x = 0, y = 0, columns = 0, rows = 0;  // where it lies in the band picture (may be empty)
    double entropy = 0.0;                     // of its q, bits per sample (0 when zeroed)
    double energy_share = 0.0;                // its orthonormal energy over all bands' (before quantising)
    double step = 1.0;                        // its quantiser step, step_b
};

struct SubbandResults {
    std::vector<std::uint8_t> decoded;  // C x R
    std::vector<std::uint8_t> bands;    // the band picture, C x R
    std::vector<std::uint8_t> error;    // the error image, C x R
    double bits_per_pixel = 0.0;
    std::vector<SubbandBand> band_figures;
};

// The whole coder on a picture of 1..32767 columns and rows. Fails only
// for parameters it does not take or when memory runs out. Each level's rows
// are spread over the threads (parallel.h) in chunks fixed by the size: the
// result is the same to the bit at every thread count.
Result<SubbandResults> subband_code(GreyView picture, const SubbandParameters& parameters);
