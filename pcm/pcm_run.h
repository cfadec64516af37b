// One PCM run: the chosen picture (a test image or one of the user's own), coded in
// memory, written to a new temporary result file, and on request its error
// image to a second.
#pragma once

#include <string>
#include <string_view>

#include "dir_config.h"
#include "error_image.h"
#include "pcm_code.h"
#include "rd_curves.h"
#include "result.h"

struct PcmResults {
    std::string coded;
    std::string error;  // the error image's path; empty unless it was wanted
    RdPoint point;  // the run's rate and quality, as its read-out gives them (with it asked for)
};

// The results' paths, or why there are none (for the dialog's boxes); a run
// that fails leaves neither file behind. `quality` receives the read-out of
// the result against the input.
Result<PcmResults> pcm_run(const DirConfig& config, std::string_view input_path, const PcmParameters& parameters,
                           RandomSource& random, std::string* quality = nullptr,
                           ErrorImage error_image = ErrorImage::none);
