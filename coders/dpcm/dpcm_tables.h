// The constant tables of the DPCM coder.
//
// Prediction: for every test image (0 camm200 .. 4 baboon) and model 0..3 the
// coefficients of the neighbours and the variance of the prediction error.
// Quantisers: the Lloyd-Max quantisers for a Laplacian density of zero mean
// and unit variance with L = 2, 3, 4, 7, 8, 15, 16, 31, 32, 63, 64 levels, in
// that order, so that b bits and level choice f (L = 2^b - f) give table
// 2b - 2 - f. Entry k holds the level y_k and the lower threshold t_k of its
// interval; t_0 is 0 and never read. Only the non-negative halves are written
// down; the negative halves follow by symmetry, y_(L-1-k) = -y_k and
// t_(L-k) = -t_k, and are made when the program is compiled.
#pragma once

#include <array>
#include <span>
#include <string_view>

struct DpcmCoefficients {
    double up_left = 0;
    double up = 0;
    double up_right = 0;
    double left = 0;
};

// One row of the prediction table: a model's coefficients (those of the
// neighbours it does not use are 0) and the variance of its prediction error,
// which scales the quantiser.
struct DpcmPredictionRow {
    DpcmCoefficients coefficients;
    double variance = 0;
};

struct DpcmLevel {
    double level;
    double threshold;
};

inline constexpr int dpcm_image_count = 5;
inline constexpr int dpcm_model_count = 4;
inline constexpr int dpcm_max_levels = 64;

// The base names of the five test images, by image index.
inline constexpr std::array<std::string_view, dpcm_image_count> dpcm_image_names = {
    "camm200", "zone200", "lena200", "clown200", "baboon"};

const DpcmPredictionRow& dpcm_table_row(int image, int model);
const DpcmCoefficients& dpcm_coefficients(int image, int model);
double dpcm_error_variance(int image, int model);

// The quantiser of `levels` levels (one of the eleven counts), or an empty span.
std::span<const DpcmLevel> dpcm_quantiser_table(int levels);
// The same by position 0..10 (2b - 2 - f).
std::span<const DpcmLevel> dpcm_quantiser_table_at(int position);
