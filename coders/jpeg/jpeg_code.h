// The JPEG demo's coder: an image encoded to a JFIF file, that file's bytes
// decoded again by our decoder, and the error image of the decoded picture.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "jpeg_codec.h"
#include "result.h"

struct JpegResults {
    std::vector<std::uint8_t> file;     // the JFIF file's bytes
    std::vector<std::uint8_t> decoded;  // C x R, decoded from `file`
    std::vector<std::uint8_t> error;    // the error image, C x R
    double bits_per_pixel = 0.0;        // the file's size in bits / (C R)
    std::size_t header_bytes = 0;       // the file's markers and tables: all but its entropy-coded segment
};

// Fails for options or sizes the encoder does not take, or when memory runs out.
Result<JpegResults> jpeg_code(GreyView picture, const JpegOptions& options);
