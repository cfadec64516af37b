#include "subband_run.h"

#include "demo_files.h"
#include "coded_figures.h"
#include "memory_seam.h"

Result<SubbandRunResults> subband_run(const DirConfig& config, std::string_view input_path,
                                      const SubbandParameters& parameters, std::string* quality) {
    RdPoint point;
    auto coder = [&](TovImage& input) -> Result<CodedImages> {
        // The coder's working memory: its three pictures and the coefficients
        // (a double or an int32 per pixel). The dialog offers only parameters
        // the coder takes, so its failure is memory running out too: the
        // demos' memory box either way.
        if (!memory_available(11 * input.pixels.size())) return Failure{"GlobalAllocPtr failed."};
        auto result = subband_code(input.view(), parameters);
        if (!result) return Failure{"GlobalAllocPtr failed."};
        SubbandResults coded = std::move(result.value());
        if (quality) {
            const CodedQuality figures = TRY(measure_quality(input.view(), coded.decoded));
            *quality = readout_text(figures, rate_figures(coded.bits_per_pixel, RdRateCounts::entropy, input.pixels.size()));
            point = rd_point_of(parameters.step, coded.bits_per_pixel, figures);
        }
        return coded_images(std::move(coded.decoded), std::move(coded.bands), std::move(coded.error));
    };
    const auto results = TRY(code_demo_image(config, std::string(input_path), coder));
    return SubbandRunResults{results.paths[0], results.paths[1], results.paths[2], point};
}
