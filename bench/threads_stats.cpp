// The figures of `tovtool stats` and `tovtool compare` on a 4096 x 4096
// picture, and its error image against a copy with every third pixel changed.
#include "error_image.h"
#include "image_metrics.h"
#include "threads_case.h"

namespace {

// The error image, then the figures' bits.
void figures_into(std::vector<std::uint8_t>& bytes) {
    const std::vector<std::uint8_t>& picture = thread_case_picture(4096, 4096);
    const std::vector<std::uint8_t>& changed = thread_case_changed_picture();
    const ImageStatistics statistics = image_statistics(picture);
    const ImageComparison comparison = compare_images(picture, changed);
    constexpr std::size_t figures = 9;
    bytes.reserve(picture.size() + figures * sizeof(double));
    bytes.resize(picture.size());
    write_error_image(picture, changed, bytes);
    for (double figure : {statistics.mean, statistics.standard_deviation, statistics.entropy, comparison.mse,
                          comparison.psnr, double(comparison.differing), double(comparison.max_difference),
                          double(statistics.minimum), double(statistics.maximum)})
        append_bits(bytes, figure);
}

const bool registered = register_thread_case_into("Stats", "4096²", 8.0, figures_into);

}  // namespace
