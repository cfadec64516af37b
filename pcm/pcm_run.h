// One PCM run: the chosen picture (a test image or one of the user's own), coded in
// memory, written to a new temporary result file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dir_config.h"
#include "pcm_code.h"
#include "window.h"

// The result's path, or none after the failure's box (owned by `parent`).
// `quality` receives the read-out of the result against the input.
std::optional<std::string> pcm_run(Window* parent, const DirConfig& config, std::string_view input_path,
                                   const PcmParameters& parameters, RandomSource& random,
                                   std::string* quality = nullptr);
