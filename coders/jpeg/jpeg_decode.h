// The JPEG decoder: reads any baseline or extended sequential, Huffman-coded,
// 8-bit, one-component JPEG (DQT of 8 or 16 bits, any table ids, DRI and
// RSTn; APPn and COM skipped), restores F' = q t' and inverts it by the 8 x 8
// transform of the DCT coder, each pixel clamp8(round(r + 128)).
//
// It refuses, with a message that says what it met, progressive, arithmetic,
// lossless, hierarchical, 12-bit and several-component files, pictures larger
// than 32767 either way or with no rows, and damaged files. It reads from the
// span alone and never past its end; it allocates only what the header's
// size needs, and only once the file holds enough coded data to be able to
// fill that size.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "result.h"

struct JpegPicture {
    int columns = 0;
    int rows = 0;
    std::vector<std::uint8_t> pixels;  // columns x rows, row by row
};

Result<JpegPicture> jpeg_decode(std::span<const std::uint8_t> file);
