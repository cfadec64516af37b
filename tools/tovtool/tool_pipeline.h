// The coding subcommands' one path through the files: IN.TOV read whole,
// coded, and each image the coder makes written to the next output path
// under IN.TOV's header, with the failures worded as tovtool's lines.
#pragma once

#include <span>
#include <string>

#include "coding_pipeline.h"

// `outputs` holds a path for every image the coder makes. `frames`: IN.TOV
// holds this many images of its header's size.
Result<CodedResults> code_tool_image(const std::string& input_path, std::span<const std::string> outputs,
                                     const ImageCoder& coder, int frames = 1);
