/*
 * Runs the subsampling coder on one picture through a callback given to code_demo_image, then
 * picks the result paths out of what that returns. The callback also fills the read-out and the
 * rate point, which it reaches by reference.
 */
#include "subsample_run.h"

#include "demo_files.h"
#include "coded_figures.h"
#include "subsample.h"

Result<SubsampleResults> subsample_run(const DirConfig& config, std::string_view input_path, int factor, int taps,
                                       PrefilterWindow window, std::string* quality, ErrorImage error_image) {
    const bool with_error = error_image == ErrorImage::wanted;
    // Keeps its default value when no read-out is asked for.
    RdPoint point;
    auto coder = [&](TovImage& input) -> Result<CodedImages> {
        // Zero bytes when no error image is wanted.
        auto error = TRY(allocate_demo_buffer(with_error ? input.pixels.size() : 0));
        auto result = subsample_image(input.view(), factor, taps, window);
        if (!result) return Failure{"GlobalAllocPtr failed."};
        std::vector<std::uint8_t> coded = std::move(result.value());
        if (quality) {
            // Every factor-th pixel of every factor-th row is kept, at 8 bits.
            const CodedQuality figures = TRY(measure_quality(input.view(), coded));
            // Factor 4 keeps one pixel in 16, so 8 / 16 = 0.5 bits per pixel.
            const double bits_per_pixel = 8.0 / double(factor * factor);
            *quality = readout_text(figures, rate_figures(bits_per_pixel, RdRateCounts::fixed, input.pixels.size()));
            point = rd_point_of(factor, bits_per_pixel, figures);
        }
        if (!with_error) return coded_images(std::move(coded));
        // Must come before `coded` is moved from.
        write_error_image(input.pixels, coded, error);
        return coded_images(std::move(coded), std::move(error));
    };
    const auto results = TRY(code_demo_image(config, std::string(input_path), coder));
    // The second path is read only when the callback returned two images.
    return SubsampleResults{results.paths[0], with_error ? results.paths[1] : std::string(), point};
}
