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
        const std::vector<std::uint8_t> original = quality || with_error ? input.pixels : std::vector<std::uint8_t>{};
        pcm_code(input.pixels, parameters, random);
        // Each pixel is sent as its b-bit code (8 bits when it is not quantised).
        if (quality) {
            const CodedQuality figures = TRY(measure_quality(original, input.pixels, input.size.columns, input.size.rows));
            const int bits = parameters.bits > 0 ? parameters.bits : 8;
            *quality = readout_text(figures, rate_figures(bits, RdRateCounts::fixed, original.size()));
            point = rd_point_of(bits, double(bits), figures);
        }
        if (!with_error) return coded_images(std::move(input.pixels));
        write_error_image(original, input.pixels, error);
        return coded_images(std::move(input.pixels), std::move(error));
    };
    const auto results = TRY(code_demo_image(config, std::string(input_path), coder));
    return PcmResults{results.paths[0], with_error ? results.paths[1] : std::string(), point};
}
