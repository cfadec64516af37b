#include "pcm_run.h"

#include "demo_files.h"
#include "image_metrics.h"

std::optional<std::string> pcm_run(Window* parent, const DirConfig& config, std::string_view input_path,
                                   const PcmParameters& parameters, RandomSource& random, std::string* quality) {
    auto input = read_demo_input(parent, input_path);
    if (!input) return std::nullopt;
    const std::vector<std::uint8_t> original = quality ? input->pixels : std::vector<std::uint8_t>{};
    pcm_code(input->pixels, parameters, random);
    // Each pixel is sent as its b-bit code (8 bits when it is not quantised).
    if (quality)
        *quality = quality_line(compare_images(original, input->pixels), parameters.bits > 0 ? parameters.bits : 8);
    auto result = create_demo_result(parent, config, input->file->header);
    if (!result) return std::nullopt;
    tov_close(input->file);
    if (!write_demo_result(parent, *result, input->size, input->pixels)) return std::nullopt;
    return result->path;
}
