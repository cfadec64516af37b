// One subband run: the chosen picture (a test image or one of the user's
// own), coded in memory, and its decoded image, band picture and error image
// written to three new temporary result files.
#pragma once

#include <string>
#include <string_view>

#include "dir_config.h"
#include "rd_curves.h"
#include "result.h"
#include "subband.h"

struct SubbandRunResults {
    std::string decoded;
    std::string bands;
    std::string error;
    RdPoint point;  // the run's rate and quality, as its read-out gives them (with it asked for)
};

// The results' paths, or why there are none (for the dialog's boxes); a run
// that fails leaves no file behind. `quality` receives the read-out of the
// decoded image against the input, with the coder's rate.
Result<SubbandRunResults> subband_run(const DirConfig& config, std::string_view input_path,
                                      const SubbandParameters& parameters, std::string* quality = nullptr);
