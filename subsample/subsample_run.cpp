#include "subsample_run.h"

#include "demo_files.h"
#include "image_metrics.h"
#include "subsample.h"

std::optional<std::string> subsample_run(Window* parent, const DirConfig& config, std::string_view input_path,
                                         int factor, int taps, PrefilterWindow window, std::string* quality) {
    auto input = read_demo_input(parent, input_path);
    if (!input) return std::nullopt;
    const std::vector<std::uint8_t> original = quality ? input->pixels : std::vector<std::uint8_t>{};
    subsample_image(input->pixels, input->size.columns, input->size.rows, factor, taps, window);
    if (quality) *quality = quality_line(compare_images(original, input->pixels));
    auto result = create_demo_result(parent, config, input->file->header);
    if (!result) return std::nullopt;
    tov_close(input->file);
    if (!write_demo_result(parent, *result, input->size, input->pixels)) return std::nullopt;
    return result->path;
}
