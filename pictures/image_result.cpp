/*
 * Has Qt encode the picture into a byte array and passes the bytes on only if that worked, so a
 * failed encoding never touches `path`.
 */
#include "image_result.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <span>

#include "atomic_file.h"

Result<void> write_image_result(const std::string& path, const QImage& image, const char* format) {
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format)) return Failure{"the picture cannot be encoded"};
    return write_result_file(
        path, std::span(reinterpret_cast<const std::uint8_t*>(encoded.constData()), std::size_t(encoded.size())));
}
