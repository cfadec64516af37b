#include "pcm_run.h"

#include "demo_files.h"
#include "image_metrics.h"

Result<std::string> pcm_run(const DirConfig& config, std::string_view input_path, const PcmParameters& parameters,
                            RandomSource& random, std::string* quality) {
    auto coder = [&](TovImage& input) -> Result<CodedImages> {
        const std::vector<std::uint8_t> original = quality ? input.pixels : std::vector<std::uint8_t>{};
        pcm_code(input.pixels, parameters, random);
        // Each pixel is sent as its b-bit code (8 bits when it is not quantised).
        if (quality)
            *quality = quality_line(compare_images(original, input.pixels), parameters.bits > 0 ? parameters.bits : 8);
        return coded_images(std::move(input.pixels));
    };
    return TRY(code_demo_image(config, std::string(input_path), coder)).paths[0];
}
