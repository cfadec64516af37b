// The EXIF Orientation of a photo (1 to 8, as TIFF defines it), and turning
// its pixels so that it stands as every viewer shows it.
#pragma once

#include <cstdint>
#include <span>

#include "tov_file.h"

// The Orientation tag of IFD0 in an APP1 "Exif" segment's content; 1 (as
// stored) when there is none or the segment cannot be read.
int exif_orientation(std::span<const std::uint8_t> app1);

// The size of the picture once turned: columns and rows swap for 5 to 8.
ImageSize oriented_size(ImageSize stored, int orientation);

// Writes the turned picture into `out` (oriented_size(size) pixels).
void apply_orientation(std::span<const std::uint8_t> stored, ImageSize size, int orientation,
                       std::span<std::uint8_t> out);
