// PNG files read strictly through libpng: a CRC error, a file that ends
// early or image data that do not fit the header are refused, not repaired.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "picture_io.h"

bool looks_like_png(std::span<const std::uint8_t> bytes);

// Luma of the whole picture. Alpha is dropped: each pixel's colour counts as
// it is stored, however transparent. `path` only names the file in a failure.
Result<GreyPicture> read_png_picture(const std::string& path, std::span<const std::uint8_t> bytes);
