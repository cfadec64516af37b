// One DPCM run: the chosen picture (a test image or one of the user's own), coded in
// memory, written to two new temporary result files: the decoded image and
// the difference image.
#pragma once

#include <string>
#include <string_view>

#include "dir_config.h"
#include "dpcm_code.h"
#include "rd_curves.h"
#include "result.h"

struct DpcmRunResults {
    std::string decoded;
    std::string difference;
    RdPoint point;  // the run's rate and quality, as its read-out gives them (with it asked for)
};

// Where a run's prediction row comes from: the parameters as given (the
// table's row for a test image), or the least-squares fit to the image read.
enum class DpcmPrediction { as_given, fitted };

// The results' paths, or why there are none (for the dialog's boxes).
// `quality` receives the read-out of the decoded image against the input,
// with the empirical entropy of the quantiser indices as the bits per pixel.
// A fitted run replaces the parameters' coefficients and variance with the
// fit of their model to the image (dpcm_fit.h).
Result<DpcmRunResults> dpcm_run(const DirConfig& config, std::string_view input_path, DpcmParameters parameters,
                                RandomSource& random, std::string* quality = nullptr,
                                DpcmPrediction prediction = DpcmPrediction::as_given);
