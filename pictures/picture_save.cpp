/*
 * Maps the ending of a path to one of three formats and hands the picture to the writer for it; an
 * unknown ending fails before any writer is called.
 */
#include "picture_save.h"

#include <cctype>

std::optional<PictureFormat> picture_format_of(std::string_view path) {
    const auto dot = path.rfind('.');
    // A dot with a slash somewhere after it belongs to a directory, so "a.png/b" has no extension.
    // A name ending in a dot yields an empty one, which matches no format.
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return std::nullopt;
    std::string extension(path.substr(dot + 1));
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "png") return PictureFormat::png;
    if (extension == "pgm") return PictureFormat::pgm;
    if (extension == "tov") return PictureFormat::tov;
    return std::nullopt;
}

Result<void> save_grey_picture_as(const std::string& path, const TovHeader& header, const GreyPicture& picture) {
    const auto format = picture_format_of(path);
    if (!format) return Failure{path + ": cannot save it: " + std::string(saved_extensions_text)};
    if (*format == PictureFormat::tov)
        return write_tov_image(path, header, picture.size, picture.pixels, tov_plain_words);
    // write_grey_picture writes a PGM for ".pgm" and a PNG for anything else.
    return write_grey_picture(path, picture);
}
