/*
 * Refuses outputs that are the input itself, then runs the shared coding pipeline with a function
 * that gives the path of image k, or a failure past the last path.
 */
#include "tool_pipeline.h"
#include "tool_support.h"

Result<CodedResults> code_tool_image(const std::string& input_path, std::span<const std::string> outputs,
                                     const ImageCoder& coder, int frames) {
    TRY(outputs_apart_from_inputs(std::span(&input_path, 1), outputs));
    auto output = [outputs](std::size_t k) -> Result<std::string> {
        if (k >= outputs.size()) return Failure{"the coder made more images than there are output files"};
        return outputs[k];
    };
    return code_tov_image({tov_plain_words, {output, TovCreateMode::replace}, frames}, input_path, coder);
}
