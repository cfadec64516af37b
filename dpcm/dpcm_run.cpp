/*
 * Codes one picture and returns the paths of its result files with a rate and quality point. The
 * work sits in a lambda handed to code_demo_image(), which fits the predictor if asked, checks
 * memory, codes, and measures. The lambda fills point and *quality by reference, and the function
 * picks up point once code_demo_image() has succeeded.
 */
#include "dpcm_run.h"

#include "demo_files.h"
#include "dpcm_fit.h"
#include "coded_figures.h"
#include "memory_seam.h"

Result<DpcmRunResults> dpcm_run(const DirConfig& config, std::string_view input_path, DpcmParameters parameters,
                                RandomSource& random, std::string* quality, DpcmPrediction prediction) {
    const std::string path(input_path);
    RdPoint point;
    auto coder = [&](TovImage& input) -> Result<CodedImages> {
        // The fit overwrites this function's own copy of parameters, so the caller's coefficients
        // and variance stay as they were.
        if (prediction == DpcmPrediction::fitted) {
            auto row = dpcm_fit_row(input.view(), parameters.model);
            if (!row) return Failure{"Cannot fit a predictor to " + path + ": " + row.error()};
            parameters.coefficients = row->coefficients;
            parameters.variance = row->variance;
        }
        // The difference picture is the run's to ask for, as every result
        // is: without it one box; without the coder's own rows, two.
        if (!memory_available(input.pixels.size())) return Failure{"GlobalAllocPtr failed."};
        auto result = dpcm_code(input.view(), parameters, random, calendar_seed,
                                quality ? DpcmIndices::wanted : DpcmIndices::none);
        if (!result) return Failure{"GlobalAllocPtr failed."}.then("Could not do the processing!");
        DpcmResults coded = std::move(result.value());
        // Without a read-out the indices are not requested, so the entropy is skipped too and
        // point keeps its initial state.
        if (quality) {
            const CodedQuality figures = TRY(measure_quality(input.view(), coded.decoded));
            const double bits_per_pixel = entropy_bits(coded.indices);
            *quality = readout_text(figures, rate_figures(bits_per_pixel, RdRateCounts::entropy, input.pixels.size()));
            point = rd_point_of(parameters.bits, bits_per_pixel, figures);
        }
        // Both images are moved out here, so the measuring above has to come first.
        return coded_images(std::move(coded.decoded), std::move(coded.difference));
    };
    const auto results = TRY(code_demo_image(config, path, coder));
    return DpcmRunResults{results.paths[0], results.paths[1], point};
}
