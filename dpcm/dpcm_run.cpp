#include "dpcm_run.h"

#include "demo_files.h"
#include "dpcm_fit.h"
#include "coded_figures.h"

Result<DpcmResults> dpcm_run(const DirConfig& config, std::string_view input_path, DpcmParameters parameters,
                             RandomSource& random, std::string* quality, DpcmPrediction prediction) {
    const std::string path(input_path);
    RdPoint point;
    auto coder = [&](TovImage& input) -> Result<CodedImages> {
        const int columns = input.size.columns, rows = input.size.rows;
        if (prediction == DpcmPrediction::fitted) {
            auto row = dpcm_fit_row(input.pixels, columns, rows, parameters.model);
            if (!row) return Failure{"Cannot fit a predictor to " + path + ": " + row.error()};
            parameters.coefficients = row->coefficients;
            parameters.variance = row->variance;
        }
        auto difference = TRY(allocate_demo_buffer(input.pixels.size()));
        const std::vector<std::uint8_t> original = quality ? input.pixels : std::vector<std::uint8_t>{};
        std::vector<std::uint8_t> indices(quality ? input.pixels.size() : 0);
        if (!dpcm_code(input.pixels, difference, columns, rows, parameters, random, calendar_seed, indices))
            return Failure{"GlobalAllocPtr failed."}.then("Could not do the processing!");
        if (quality) {
            const CodedQuality figures = TRY(measure_quality(original, input.pixels, columns, rows));
            const double bits_per_pixel = entropy_bits(indices);
            *quality = readout_text(figures, rate_figures(bits_per_pixel, RdRateCounts::entropy, original.size()));
            point = rd_point_of(parameters.bits, bits_per_pixel, figures);
        }
        return coded_images(std::move(input.pixels), std::move(difference));
    };
    const auto results = TRY(code_demo_image(config, path, coder));
    return DpcmResults{results.paths[0], results.paths[1], point};
}
