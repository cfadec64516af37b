// Area-averaging resampling for the data generators: every output pixel
// is the mean of the source area it covers, weighted by overlap. Plain double
// arithmetic in a fixed order, so the same input gives the same bytes on every
// machine.
#pragma once

#include <cstdint>
#include <vector>

#include "picture_io.h"

struct CropRect {
    double x = 0, y = 0, width = 0, height = 0;  // in source pixels
};

std::vector<std::uint8_t> resample_area(const GreyPicture& source, CropRect crop, ImageSize out);
