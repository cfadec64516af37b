// JPEG files read strictly through libjpeg: a file that libjpeg finds corrupt
// in any way (even where it would only warn and fill in grey) is refused.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "picture_io.h"

bool looks_like_jpeg(std::span<const std::uint8_t> bytes);

// Luma of the whole picture, turned upright by its EXIF Orientation. `path`
// only names the file in a failure.
Result<GreyPicture> read_jpeg_picture(const std::string& path, std::span<const std::uint8_t> bytes);
