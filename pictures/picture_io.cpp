#include "picture_io.h"

#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>

#include "atomic_file.h"
#include "grey.h"
#include "image_result.h"
#include "jpeg_picture.h"
#include "picture_bytes.h"
#include "picture_header.h"
#include "picture_limits.h"
#include "png_picture.h"
#include "pnm_picture.h"

namespace {

bool ends_with_pgm(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".pgm";
}

Result<void> write_pgm(const std::string& path, const GreyPicture& picture) {
    auto file = open_result(path);
    if (!file) return Failure{path + ": cannot create it: " + file.error()};
    std::fprintf(file->stream.get(), "P5\n%d %d\n255\n", picture.size.columns, picture.size.rows);
    std::fwrite(picture.pixels.data(), 1, picture.pixels.size(), file->stream.get());
    if (auto finished = finish_result(std::move(file->stream), file->pending); !finished)
        return Failure{path + ": cannot write it: " + finished.error()};
    return {};
}

std::string unreadable(const std::string& path, const QImageReader& reader) {
    return path + ": cannot read the picture: " + reader.errorString().toStdString();
}

// Qt refuses to decode a picture whose pixels, counted at 4 bytes or more
// each, would exceed its reader's allocation limit (128 MB by default, about
// 5800 x 5800). That limit guards against headers that lie; here the size is
// already known to fit a TOV file, so the limit is what this picture needs.
int megabytes_to_decode(QSize size, QImage::Format format) {
    const int depth = format == QImage::Format_Invalid ? 64 : std::max(32, int(QImage::toPixelFormat(format).bitsPerPixel()));
    const std::uint64_t bytes = std::uint64_t(size.width()) * std::uint64_t(size.height()) * std::uint64_t(depth / 8);
    return int((bytes + (1u << 20) - 1) >> 20) + 1;
}

// Raises the reader's limit for one picture and puts the old one back after.
class AllocationLimit {
public:
    explicit AllocationLimit(int megabytes) : saved_(QImageReader::allocationLimit()) {
        if (saved_ != 0 && saved_ < megabytes) QImageReader::setAllocationLimit(megabytes);
    }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;
    ~AllocationLimit() { QImageReader::setAllocationLimit(saved_); }

private:
    int saved_;
};

// A grey image's rows without the padding Qt may give its lines.
void copy_rows(const QImage& image, std::vector<std::uint8_t>& pixels) {
    const auto columns = std::size_t(image.width());
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(pixels.data() + std::size_t(y) * columns, image.constScanLine(y), columns);
}

// Kinds that no reader of ours takes yet, through Qt's.
Result<GreyPicture> read_through_qt(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    const QSize declared = reader.size();
    if (declared.isValid() && !fits_tov(declared.width(), declared.height()))
        return Failure{too_large(path, declared.width(), declared.height())};
    std::optional<AllocationLimit> limit;
    if (declared.isValid()) limit.emplace(megabytes_to_decode(declared, reader.imageFormat()));

    GreyPicture picture;
    QImage image;
    if (declared.isValid() && reader.imageFormat() == QImage::Format_Grayscale8) {
        // Grey bytes are their own luma: the reader decodes straight into the
        // picture's pixels, with no 32-bit copy of a picture of up to 1 Gpx.
        picture.size = {declared.width(), declared.height()};
        picture.pixels.resize(picture.size.pixels());
        image = QImage(picture.pixels.data(), declared.width(), declared.height(), declared.width(),
                       QImage::Format_Grayscale8);
        if (!reader.read(&image)) return Failure{unreadable(path, reader)};
        if (image.size() == declared && image.format() == QImage::Format_Grayscale8) {
            if (image.constBits() != picture.pixels.data()) copy_rows(image, picture.pixels);
            return picture;
        }
        // The reader made an image of another kind after all (in its own
        // memory): it is converted as any other below.
    } else {
        image = reader.read();
        if (image.isNull()) return Failure{unreadable(path, reader)};
    }
    if (!fits_tov(image.width(), image.height())) return Failure{too_large(path, image.width(), image.height())};
    image = image.convertToFormat(QImage::Format_RGB32);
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

}  // namespace

Result<GreyPicture> read_grey_picture(const std::string& path) {
    // A size beyond a TOV file's is told as it is, even where the header's
    // check sum or other parts would be refused.
    if (auto header = declared_picture_size(path); header && !fits_tov(header->columns, header->rows))
        return Failure{too_large(path, header->columns, header->rows)};
    auto bytes = TRY(read_picture_bytes(path));
    if (looks_like_jpeg(bytes)) return read_jpeg_picture(path, bytes);
    if (looks_like_png(bytes)) return read_png_picture(path, bytes);
    if (looks_like_pnm(bytes)) return read_pnm_picture(path, std::move(bytes));
    return read_through_qt(path);
}

Result<void> write_grey_picture(const std::string& path, const GreyPicture& picture) {
    if (ends_with_pgm(path)) return write_pgm(path, picture);
    QImage image(picture.size.columns, picture.size.rows, QImage::Format_Grayscale8);
    for (int y = 0; y < picture.size.rows; ++y)
        std::memcpy(image.scanLine(y), picture.pixels.data() + std::size_t(y) * picture.size.columns,
                    std::size_t(picture.size.columns));
    if (!write_image_result(path, image, "PNG")) return Failure{path + ": cannot write the PNG file"};
    return {};
}
