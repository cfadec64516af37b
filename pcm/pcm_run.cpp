#include "pcm_run.h"

#include "demo_files.h"
#include "coded_figures.h"

Result<PcmResults> pcm_run(const DirConfig& config, std::string_view input_path, const PcmParameters& parameters,
                           RandomSource& random, std::string* quality, ErrorImage error_image) {
    const bool with_error = error_image == ErrorImage::wanted;
    RdPoint point;
    auto coder = [&](TovImage& input) -> Result<CodedImages> {
        // The error image's buffer before the coding: a run that cannot have it
        // leaves the random source as it was.
        auto error = TRY(allocate_demo_buffer(with_error ? input.pixels.size() : 0));
        auto result = pcm_code(input.view(), parameters, random);
        if (!result) return Failure{"GlobalAllocPtr failed."};
        std::vector<std::uint8_t> coded = std::move(result.value());
        // Each pixel is sent as its b-bit code (8 bits when it is not quantised).
        if (quality) {
            const CodedQuality figures = TRY(measure_quality(input.view(), coded));
            const int bits = parameters.bits > 0 ? parameters.bits : 8;
            *quality = readout_text(figures, rate_figures(bits, RdRateCounts::fixed, input.pixels.size()));
            point = rd_point_of(bits, double(bits), figures);
        }
        if (!with_error) return coded_images(std::move(coded));
        write_error_image(input.pixels, coded, error);
        return coded_images(std::move(coded), std::move(error));
    };
    const auto results = TRY(code_demo_image(config, std::string(input_path), coder));
    return PcmResults{results.paths[0], with_error ? results.paths[1] : std::string(), point};
}
