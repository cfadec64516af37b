#include "jpeg_code.h"

#include "error_image.h"
#include "jpeg_decode.h"

Result<JpegResults> jpeg_code(std::span<const std::uint8_t> image, int columns, int rows, const JpegOptions& options) {
    JpegResults results;
    results.file = TRY(jpeg_encode(image, columns, rows, options));
    // What a reader of the file sees: the decoded picture comes from the
    // file's bytes, not from the encoder's own quantised values.
    auto picture = jpeg_decode(results.file);
    if (!picture) return Failure{"The JPEG decoder could not read the file the encoder wrote: " + picture.error()};
    results.decoded = std::move(picture->pixels);
    results.error.resize(results.decoded.size());
    write_error_image(image, results.decoded, results.error);
    results.bits_per_pixel = 8.0 * double(results.file.size()) / (double(columns) * double(rows));
    return results;
}
