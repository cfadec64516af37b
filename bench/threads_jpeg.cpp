// The JPEG demo's coder: the blocks are transformed and quantised side by side
// and their symbols coded in pieces joined in order; the decoder's entropy
// decoding is sequential, its inverse transforms side by side.
#include "jpeg_code.h"
#include "jpeg_decode.h"
#include "threads_case.h"

namespace {

constexpr int side = 4096;

std::vector<std::uint8_t> code_picture() {
    auto results = jpeg_code({thread_case_picture(side, side), side, side}, {75, true});
    if (!results) return {};
    std::vector<std::uint8_t> bytes = results->file;
    bytes.insert(bytes.end(), results->decoded.begin(), results->decoded.end());
    bytes.insert(bytes.end(), results->error.begin(), results->error.end());
    append_bits(bytes, results->bits_per_pixel);
    return bytes;
}

std::vector<std::uint8_t> encode_picture() {
    auto file = jpeg_encode({thread_case_picture(side, side), side, side}, {75, true});
    return file ? *file : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> decode_picture() {
    static const std::vector<std::uint8_t> file = encode_picture();
    auto picture = jpeg_decode(file);
    return picture ? picture->pixels : std::vector<std::uint8_t>{};
}

// Timed without copying the pictures into one result: the coder's own fresh
// buffers are part of its time, the copy is not.
void code_only() { (void)jpeg_code({thread_case_picture(side, side), side, side}, {75, true}); }

const bool registered = register_thread_case({"JPEG", "4096²", 8.0, code_picture, code_only}) &&
                        register_thread_case({"JPEG encode", "4096²", 8.0, encode_picture}) &&
                        register_thread_case({"JPEG decode", "4096²", 8.0, decode_picture});

}  // namespace
