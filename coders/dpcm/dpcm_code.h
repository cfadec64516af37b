// DPCM: every pixel predicted from up to four neighbours coded before it, the
// prediction error quantised with a Lloyd-Max quantiser for a Laplacian
// density scaled to the image's error variance, and the index optionally sent
// through a channel that flips one of its b bits now and then.
//
// The encoder and the decoder run side by side, each predicting from its own
// reconstruction, so channel errors propagate in the decoded image as in a
// real receiver. Outside the image the decoder predicts from the mean mu; the
// encoder's row above row 0 holds trunc(mu). The prediction is
//   c_L n_L + ((c_UL n_UL + c_U n_U) + c_UR n_UR)
// with the coefficients of neighbours a model does not use being 0, which
// gives each model's own sum exactly. The index is the number of scaled
// thresholds T_1..T_(L-1) at or below the error (an error on a threshold
// takes the level above). A flipped index of L, possible with 2^b - 1 levels,
// is reconstructed with the nearest level, L - 1.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dpcm_tables.h"
#include "grey_view.h"
#include "random_source.h"
#include "result.h"

struct DpcmParameters {
    int bits = 4;               // b, 1..6
    int fewer_levels = 0;       // f: 1 gives 2^b - 1 levels (b >= 2)
    int model = 3;              // 0..3
    DpcmCoefficients coefficients;
    double variance = 0;        // v
    double error_probability = 0;  // p; 0: an error-free channel
};

// N: the largest gap between two corrupted pixels, trunc(2 / (b p)) in
// extended precision with the double value of p.
int dpcm_error_spacing(int bits, double error_probability);

// The index the quantiser of `levels` levels scaled by sigma gives an error.
int dpcm_quantiser_index(int levels, double sigma, double error);

// A corrupted raster position and the index bit it flips.
struct ChannelError {
    std::int32_t position;
    int bit;
};

// The channel's errors over `pixels` raster positions, in order: the first at
// trunc(N r / 32768), each next 1..N after the one before, with the bit
// trunc(b r' / 32768). They depend on the draws alone, not on the pixels.
std::vector<ChannelError> dpcm_channel_errors(std::int32_t pixels, int bits, int spacing, RandomSource& random);

// Whether a coding gives every pixel's quantiser index too.
enum class DpcmIndices { none, wanted };

struct DpcmResults {
    std::vector<std::uint8_t> decoded;     // C x R
    std::vector<std::uint8_t> difference;  // C x R
    // Every pixel's quantiser index as the encoder sent it (before the
    // channel), for the rate a coding needs; empty unless wanted.
    std::vector<std::uint8_t> indices;
};

// Codes the picture: the decoded picture, and the difference picture
// trunc(clip(5 (r - o) + 128)), r being the decoder's reconstruction before
// truncation, clip(level + prediction + 0.5), whose trunc is the decoded
// grey. Fails when memory runs out, the coder's working memory before the
// random source is touched.
Result<DpcmResults> dpcm_code(GreyView picture, const DpcmParameters& parameters, RandomSource& random,
                              const SeedSource& seed = calendar_seed, DpcmIndices indices = DpcmIndices::none);

// The same into `results`, whose buffers are kept when they have the
// picture's size already: for a caller that codes one picture after another
// (a fresh buffer costs its page faults).
Result<void> dpcm_code_into(GreyView picture, DpcmResults& results, const DpcmParameters& parameters,
                            RandomSource& random, const SeedSource& seed = calendar_seed,
                            DpcmIndices indices = DpcmIndices::none);
