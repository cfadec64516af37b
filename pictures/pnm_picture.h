// PGM and PPM files (P2, P3, P5, P6) read by our own reader: the header's
// size is weighed against the file before anything is reserved, and a file
// that ends early or holds a sample above its maximum is refused.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "picture_io.h"

bool looks_like_pnm(std::span<const std::uint8_t> bytes);

// Luma of the whole picture, samples scaled to 0..255 from the file's
// maximum. `path` only names the file in a failure. An 8-bit binary PGM's
// samples are its pixels: the file's bytes become the picture, no copy.
Result<GreyPicture> read_pnm_picture(const std::string& path, std::vector<std::uint8_t> bytes);
