#include "dpcm_run.h"

#include "demo_files.h"
#include "message_box.h"

std::optional<DpcmResults> dpcm_run(Window* parent, const DirConfig& config, std::string_view base_name,
                                    const DpcmParameters& parameters, RandomSource& random) {
    auto input = read_demo_input(parent, config, base_name);
    if (!input) return std::nullopt;
    auto difference = allocate_demo_buffer(parent, input->pixels.size());
    if (!difference) return std::nullopt;
    if (!dpcm_code(input->pixels, *difference, input->size.columns, input->size.rows, parameters, random)) {
        show_error_box(parent, std::nullopt, "GlobalAllocPtr failed.");
        show_error_box(parent, std::nullopt, "Could not do the processing!");
        return std::nullopt;
    }
    // The second name is chosen only once the first file exists, so the two differ.
    auto decoded = create_demo_result(parent, config, input->file->header);
    if (!decoded) return std::nullopt;
    auto differences = create_demo_result(parent, config, input->file->header);
    if (!differences) return std::nullopt;
    tov_close(input->file);
    const bool written = write_demo_result(parent, *decoded, input->size, input->pixels) &&
                         write_demo_result(parent, *differences, input->size, *difference);
    if (!written) return std::nullopt;
    return DpcmResults{decoded->path, differences->path};
}
