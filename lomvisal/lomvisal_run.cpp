#include "lomvisal_run.h"

#include <cstdio>
#include <new>

#include "coded_figures.h"
#include "demo_files.h"
#include "demo_frame.h"
#include "image_metrics.h"
#include "memory_seam.h"

namespace {

Failure no_memory() { return Failure{"GlobalAllocPtr failed."}; }

// The vectors of the training pictures, picture after picture.
Result<std::vector<std::uint8_t>> training_vectors(std::span<const std::string> paths, int block) {
    std::vector<TovImage> pictures;
    std::size_t pixels = 0;
    for (const std::string& path : paths) {
        pictures.push_back(TRY(read_demo_input(path)));
        pixels += pictures.back().pixels.size();
    }
    // A vector holds a block's pixels, edge-replicated blocks a few more.
    if (!memory_available(2 * pixels)) return no_memory();
    std::vector<GreyView> images;
    for (const TovImage& picture : pictures)
        images.push_back(picture.view());
    return vq_vectors(images, block);
}

}  // namespace

std::vector<std::string> other_training_paths(const std::string& data_dir, std::string_view chosen_base_name) {
    std::vector<std::string> paths;
    for (const ImageChoice& image : still_images)
        if (image.base_name != chosen_base_name) paths.push_back(data_dir + image.base_name + ".TOV");
    return paths;
}

Result<LomvisalRunResults> lomvisal_run(const DirConfig& config, std::string_view input_path,
                                        std::span<const std::string> training_paths, const VqParameters& parameters,
                                        const VqProgress& progress, std::string* quality) {
    RdPoint point;
    auto coder = [&](TovImage& input) -> Result<SizedImages> {
        const std::vector<std::uint8_t> training = TRY(training_vectors(training_paths, parameters.block));
        // The coder's working memory: the image's vectors, an index and a
        // distance per vector of the training set, the decoded and error
        // images. The dialog offers only parameters the coder takes, so its
        // failure is memory running out too: the demos' memory box either way
        // (an abandoned training is never shown).
        const std::size_t vectors = training.empty() ? input.pixels.size() : training.size();
        if (!memory_available(4 * input.pixels.size() + 4 * vectors)) return no_memory();
        auto result = vq_code(input.view(), training, parameters, progress);
        if (!result) return no_memory();
        VqResults coded = std::move(result.value());
        if (quality) {
            const CodedQuality figures = TRY(measure_quality(input.view(), coded.decoded));
            const std::optional<double> codebook =
                coded.codebook_sent ? std::optional(coded.codebook_bits_per_pixel) : std::nullopt;
            *quality = readout_text(figures, vq_rate_figures(coded.bits_per_pixel, codebook, coded.index_entropy));
            point = rd_point_of(parameters.bits, coded.sent_bits_per_pixel(), figures);
        }
        const ImageSize codebook_size{coded.codebook_columns, coded.codebook_rows};
        return SizedImages{coded_images(std::move(coded.decoded), std::move(coded.codebook), std::move(coded.error)),
                           {ImageSize{}, codebook_size}};
    };
    try {
        const auto results = TRY(code_demo_sized_images(config, std::string(input_path), coder));
        return LomvisalRunResults{results.paths[0], results.paths[1], results.paths[2], point};
    } catch (const std::bad_alloc&) {
        return no_memory();
    }
}
