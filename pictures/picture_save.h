// Saving a grey picture under a name the user chose: the format is the one
// the name's extension says, whatever its case: ".png" (8-bit grey PNG),
// ".pgm" (binary PGM, maxval 255) or ".tov" (a TOV file with the given header).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "picture_io.h"
#include "result.h"
#include "tov_file.h"

enum class PictureFormat { png, pgm, tov };

// The format of the name's extension; none for any other ending.
std::optional<PictureFormat> picture_format_of(std::string_view path);

// What a refusal of an unknown extension says: the extensions that work.
inline constexpr std::string_view saved_extensions_text = "the name must end in .png, .pgm or .tov";

// Writes the picture's bytes unchanged (all 256 greys) in the name's format;
// a TOV file receives `header`. A name of another ending writes nothing and
// fails with a message naming the extensions that work.
Result<void> save_grey_picture_as(const std::string& path, const TovHeader& header, const GreyPicture& picture);
