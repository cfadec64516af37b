#include "dpcm_run.h"

#include <unistd.h>

#include "demo_files.h"
#include "dpcm_fit.h"
#include "image_metrics.h"
#include "message_box.h"

std::optional<DpcmResults> dpcm_run(Window* parent, const DirConfig& config, std::string_view base_name,
                                    DpcmParameters parameters, RandomSource& random, std::string* quality,
                                    DpcmPrediction prediction) {
    auto input = read_demo_input(parent, config, base_name);
    if (!input) return std::nullopt;
    if (prediction == DpcmPrediction::fitted) {
        auto row = dpcm_fit_row(input->pixels, input->size.columns, input->size.rows, parameters.model);
        if (!row) {
            show_error_box(parent, std::nullopt, "Cannot fit a predictor to " + std::string(base_name) + ": " + row.error());
            return std::nullopt;
        }
        parameters.coefficients = row->coefficients;
        parameters.variance = row->variance;
    }
    auto difference = allocate_demo_buffer(parent, input->pixels.size());
    if (!difference) return std::nullopt;
    const std::vector<std::uint8_t> original = quality ? input->pixels : std::vector<std::uint8_t>{};
    std::vector<std::uint8_t> indices(quality ? input->pixels.size() : 0);
    if (!dpcm_code(input->pixels, *difference, input->size.columns, input->size.rows, parameters, random, calendar_seed, indices)) {
        show_error_box(parent, std::nullopt, "GlobalAllocPtr failed.");
        show_error_box(parent, std::nullopt, "Could not do the processing!");
        return std::nullopt;
    }
    if (quality) *quality = quality_line(compare_images(original, input->pixels), entropy_bits(indices));
    // The second name is chosen only once the first file exists, so the two differ.
    auto decoded = create_demo_result(parent, config, input->file->header);
    if (!decoded) return std::nullopt;
    auto differences = create_demo_result(parent, config, input->file->header);
    if (!differences) return std::nullopt;
    tov_close(input->file);
    const bool written = write_demo_result(parent, *decoded, input->size, input->pixels) &&
                         write_demo_result(parent, *differences, input->size, *difference);
    if (!written) {
        // The failed file is gone; its partner is no result without it.
        ::unlink(decoded->path.c_str());
        ::unlink(differences->path.c_str());
        return std::nullopt;
    }
    return DpcmResults{decoded->path, differences->path};
}
