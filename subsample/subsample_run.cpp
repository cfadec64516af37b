#include "subsample_run.h"

#include "demo_files.h"
#include "subsample.h"

std::optional<std::string> subsample_run(Window* parent, const DirConfig& config, std::string_view base_name,
                                         int factor, int taps, PrefilterWindow window) {
    auto input = read_demo_input(parent, config, base_name);
    if (!input) return std::nullopt;
    subsample_image(input->pixels, input->size.columns, input->size.rows, factor, taps, window);
    auto result = create_demo_result(parent, config, input->file->header);
    if (!result) return std::nullopt;
    tov_close(input->file);
    if (!write_demo_result(parent, *result, input->size, input->pixels)) return std::nullopt;
    return result->path;
}
