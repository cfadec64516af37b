#include "vq_training.h"

#include <filesystem>
#include <new>

#include "dpcm_tables.h"
#include "memory_seam.h"
#include "vq.h"

Result<std::vector<TovImage>> read_training_images(std::span<const std::string> paths) {
    std::vector<TovImage> images;
    for (const std::string& path : paths) images.push_back(TRY(load_tov_image(path)));
    return images;
}

Result<std::vector<std::uint8_t>> training_vectors(std::span<const TovImage> images, int block) {
    std::vector<VqImage> views;
    std::size_t bytes = 0;
    for (const TovImage& image : images) {
        views.push_back({image.pixels, image.size.columns, image.size.rows});
        const auto across = std::size_t((image.size.columns + block - 1) / block);
        const auto down = std::size_t((image.size.rows + block - 1) / block);
        bytes += across * down * std::size_t(block * block);
    }
    const Failure no_memory{"not enough memory for the training vectors"};
    if (!memory_available(bytes)) return no_memory;
    try {
        return vq_vectors(views, block);
    } catch (const std::bad_alloc&) {
        return no_memory;
    }
}

std::vector<std::string> other_test_images(const std::string& image_path, const std::string& directory) {
    // The test images' names in the frame's order; the DPCM tables keep one row each.
    const std::string coded = std::filesystem::path(image_path).stem().string();
    std::vector<std::string> paths;
    for (std::string_view name : dpcm_image_names)
        if (name != coded) paths.push_back((std::filesystem::path(directory) / (std::string(name) + ".TOV")).string());
    return paths;
}
