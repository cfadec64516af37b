// Grey pictures read from and written to ordinary image files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "result.h"
#include "tov_file.h"

struct GreyPicture {
    ImageSize size;
    std::vector<std::uint8_t> pixels;  // row-major, size.columns x size.rows
};

// A JPEG, PNG, PGM or PPM (or any other picture Qt can decode), turned into
// BT.601 luma, up to what a TOV file holds. JPEG, PNG and PNM files are read
// whole or refused (corrupt data, a file cut short, a header claiming more
// than the file can code); a JPEG is turned upright by its EXIF Orientation.
// Pictures of more than 32767 columns or rows are refused from their header,
// before any pixel is read. An 8-bit grey
// picture is decoded straight into the result, so it needs its pixels' bytes
// once and no more.
Result<GreyPicture> read_grey_picture(const std::string& path);

// Writes a grey PNG, or a binary PGM when the name ends in ".pgm".
Result<void> write_grey_picture(const std::string& path, const GreyPicture& picture);
