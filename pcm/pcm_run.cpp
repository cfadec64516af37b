#include "pcm_run.h"

#include "demo_files.h"

std::optional<std::string> pcm_run(Window* parent, const DirConfig& config, std::string_view base_name,
                                   const PcmParameters& parameters, RandomSource& random) {
    auto input = read_demo_input(parent, config, base_name);
    if (!input) return std::nullopt;
    pcm_code(input->pixels, parameters, random);
    auto result = create_demo_result(parent, config, input->file->header);
    if (!result) return std::nullopt;
    tov_close(input->file);
    if (!write_demo_result(parent, *result, input->size, input->pixels)) return std::nullopt;
    return result->path;
}
