// The training sets of tovtool vq and tovtool rd --technique vq: TOV files
// read whole, and the test images to train on in place of the one coded.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "result.h"
#include "tov_file.h"

// Each file read whole, in order; the failure begins with the path that failed.
Result<std::vector<TovImage>> read_training_images(std::span<const std::string> paths);

// The test images (camm200, zone200, lena200, clown200, baboon: the frame's
// order) in `directory` other than the one that IMAGE's base name names; all
// five when it names none of them.
std::vector<std::string> other_test_images(const std::string& image_path, const std::string& directory);
