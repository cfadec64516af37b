// One PCM run: the chosen picture (a test image or one of the user's own), coded in
// memory, written to a new temporary result file.
#pragma once

#include <string>
#include <string_view>

#include "dir_config.h"
#include "pcm_code.h"
#include "result.h"

// The result's path, or why there is none (for the dialog's boxes).
// `quality` receives the read-out of the result against the input.
Result<std::string> pcm_run(const DirConfig& config, std::string_view input_path, const PcmParameters& parameters,
                            RandomSource& random, std::string* quality = nullptr);
