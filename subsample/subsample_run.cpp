#include "subsample_run.h"

#include "demo_files.h"
#include "image_metrics.h"
#include "subsample.h"

Result<std::string> subsample_run(const DirConfig& config, std::string_view input_path, int factor, int taps,
                                  PrefilterWindow window, std::string* quality) {
    auto coder = [&](TovImage& input) -> Result<CodedImages> {
        const std::vector<std::uint8_t> original = quality ? input.pixels : std::vector<std::uint8_t>{};
        subsample_image(input.pixels, input.size.columns, input.size.rows, factor, taps, window);
        if (quality) *quality = quality_line(compare_images(original, input.pixels));
        return coded_images(std::move(input.pixels));
    };
    return TRY(code_demo_image(config, std::string(input_path), coder)).paths[0];
}
