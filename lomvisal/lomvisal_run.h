// One vector quantisation run: the chosen picture (a test image or one of the
// user's own), a codebook trained on it or on other pictures, the picture
// coded with it, and its decoded image, codebook picture and error image
// written to three new temporary result files.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dir_config.h"
#include "rd_curves.h"
#include "result.h"
#include "vq.h"

struct LomvisalRunResults {
    std::string decoded;
    std::string codebook;
    std::string error;
    RdPoint point;  // the run's rate and quality, as its read-out gives them (with it asked for)
};

// The pictures "Train on the other images" trains on: the test images of the
// frame other than the chosen one, in the frame's order; all five for a
// picture of the user's own (an empty base name), which is none of them.
std::vector<std::string> other_training_paths(const std::string& data_dir, std::string_view chosen_base_name);

// The results' paths, or why there are none (for the dialog's boxes); a run
// that fails or is abandoned leaves no file behind. The codebook is trained on
// the pictures at `training_paths`, or on the input itself when there are none.
// `progress` hears each codebook size before it is trained and may abandon
// the training. `quality` receives the read-out.
Result<LomvisalRunResults> lomvisal_run(const DirConfig& config, std::string_view input_path,
                                        std::span<const std::string> training_paths, const VqParameters& parameters,
                                        const VqProgress& progress = {}, std::string* quality = nullptr);
