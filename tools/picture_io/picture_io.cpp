/*
 * Converts between picture files and rows of grey bytes that follow one another without gaps.
 * Reading goes through Qt, checks the size before and after decoding, and reduces each colour
 * pixel to one luma byte. Writing picks the format from the file name: binary PGM by hand for .pgm
 * in either case, PNG through Qt for the rest.
 */
#include "picture_io.h"

#include <QImage>
#include <QImageReader>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "grey.h"

namespace {

bool ends_with_pgm(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    // tolower is undefined for negative values, which a plain char beyond ASCII may have.
    for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".pgm";
}

Result<void> write_pgm(const std::string& path, const GreyPicture& picture) {
    FileStream file(std::fopen(path.c_str(), "wbe"));
    if (!file) return Failure{path + ": cannot create it: " + std::strerror(errno)};
    std::fprintf(file.get(), "P5\n%d %d\n255\n", picture.size.columns, picture.size.rows);
    std::fwrite(picture.pixels.data(), 1, picture.pixels.size(), file.get());
    // fwrite may leave bytes in the buffer, so the flush comes first to bring a full disk to light
    // here.
    if (std::fflush(file.get()) != 0 || std::ferror(file.get()))
        return Failure{path + ": cannot write it: " + std::strerror(errno)};
    return {};
}

}  // namespace

Result<GreyPicture> read_grey_picture(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    // Asked before decoding, so that an oversized picture is refused without allocating its
    // pixels.
    const QSize declared = reader.size();
    if (declared.isValid() && (declared.width() > tov_max_count || declared.height() > tov_max_count))
        return Failure{path + ": the picture is " + std::to_string(declared.width()) + " x " +
                       std::to_string(declared.height()) + "; at most 32767 x 32767 is supported"};
    QImage image = reader.read();
    if (image.isNull()) return Failure{path + ": cannot read the picture: " + reader.errorString().toStdString()};
    // The reader may not know the size in advance, so the decoded image is checked too.
    if (image.width() > tov_max_count || image.height() > tov_max_count)
        return Failure{path + ": the picture is larger than 32767 x 32767"};
    // One 32-bit format for all inputs lets the loop below read each line as QRgb.
    image = image.convertToFormat(QImage::Format_RGB32);
    GreyPicture picture;
    picture.size = {image.width(), image.height()};
    picture.pixels.resize(picture.size.pixels());
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            picture.pixels[std::size_t(y) * picture.size.columns + x] =
                luma_601(std::uint8_t(qRed(line[x])), std::uint8_t(qGreen(line[x])), std::uint8_t(qBlue(line[x])));
    }
    return picture;
}

Result<void> write_grey_picture(const std::string& path, const GreyPicture& picture) {
    if (ends_with_pgm(path)) return write_pgm(path, picture);
    QImage image(picture.size.columns, picture.size.rows, QImage::Format_Grayscale8);
    // QImage pads its lines to 4 bytes, so 5 columns take 8 bytes there but 5 in pixels; one copy
    // of the whole block would skew the rows.
    for (int y = 0; y < picture.size.rows; ++y)
        std::memcpy(image.scanLine(y), picture.pixels.data() + std::size_t(y) * picture.size.columns,
                    std::size_t(picture.size.columns));
    if (!image.save(QString::fromStdString(path), "PNG"))
        return Failure{path + ": cannot write the PNG file"};
    return {};
}
