// The input as a JPEG file for our decoder. A file it reads gives a picture
// of the size its frame header states, within 1..32767 each way, from a file
// that holds at least two bits of coded data for each of its blocks (so the
// picture never needs more memory than the file can justify); the plain path
// gives the same pixels as the processor's own; a file it refuses gives a
// message. Neither may crash, hang, or read past the input (the replay
// gives the decoder a copy of exactly the input's size).
#include <cstdint>
#include <span>

#include "cpu_features.h"
#include "fuzz_support.h"
#include "jpeg_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    auto decoded = jpeg_decode(file);
    if (!decoded.ok()) {
        fuzz_check(!decoded.error().empty(), "a refusal says why");
        return 0;
    }
    const JpegPicture& picture = *decoded;
    fuzz_check(picture.columns >= 1 && picture.columns <= 32767 && picture.rows >= 1 && picture.rows <= 32767,
               "a picture holds 1..32767 columns and rows");
    fuzz_check(picture.pixels.size() == std::size_t(picture.columns) * std::size_t(picture.rows),
               "a picture holds columns x rows pixels");
    const std::size_t blocks = std::size_t((picture.columns + 7) / 8) * std::size_t((picture.rows + 7) / 8);
    fuzz_check(blocks <= 4 * size, "every block took at least two bits of the file");
    {
        const ForcedPlainPath plain;
        auto again = jpeg_decode(file);
        fuzz_check(again.ok() && again->pixels == picture.pixels, "the plain path decodes the same pixels");
    }
    return 0;
}
