/*
 * Loads training pictures from a list of paths, and builds such a list from the test images.
 */
#include "vq_training.h"

#include <filesystem>

#include "rd_curves.h"

Result<std::vector<TovImage>> read_training_images(std::span<const std::string> paths) {
    std::vector<TovImage> images;
    for (const std::string& path : paths) images.push_back(TRY(load_tov_image(path)));
    return images;
}

std::vector<std::string> other_test_images(const std::string& image_path, const std::string& directory) {
    std::vector<std::string> paths;
    // Only the bare name is compared: "pictures/lena200.TOV" is looked up as "lena200".
    for (const std::string& name : rd_training_names(std::filesystem::path(image_path).stem().string()))
        paths.push_back((std::filesystem::path(directory) / (name + ".TOV")).string());
    return paths;
}
