#include "jpeg_code.h"

#include "error_image.h"
#include "fresh_buffers.h"
#include "jpeg_decode.h"
#include "jpeg_headers.h"
#include "jpeg_markers.h"
#include "parallel.h"

Result<JpegResults> jpeg_code(GreyView picture, const JpegOptions& options) {
    const std::span<const std::uint8_t> image = picture.pixels;
    JpegResults results;
    results.file = TRY(jpeg_encode(picture, options));
    // What a reader of the file sees: the decoded picture comes from the
    // file's bytes, not from the encoder's own quantised values.
    auto decoded = jpeg_decode(results.file);
    if (!decoded) return Failure{"The JPEG decoder could not read the file the encoder wrote: " + decoded.error()};
    results.decoded = std::move(decoded->pixels);
    resize_fresh_buffers({&results.error}, results.decoded.size());
    // In pieces side by side, each pixel on its own.
    parallel_ranges(results.error.size(), std::size_t(1) << 18, [&](std::size_t begin, std::size_t end) {
        write_error_image(image.subspan(begin, end - begin), std::span(results.decoded).subspan(begin, end - begin),
                          std::span(results.error).subspan(begin, end - begin));
    });
    results.bits_per_pixel = 8.0 * double(results.file.size()) / (double(picture.columns) * double(picture.rows));
    // Our files hold one scan, its coded data running from the end of the
    // SOS segment to the EOI marker that ends the file.
    const JpegHeaders headers = TRY(read_jpeg_headers(results.file));
    results.header_bytes = headers.coded_data + 2;
    return results;
}
