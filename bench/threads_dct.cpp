// The block DCT coder: its groups of block rows are coded side by side.
#include "block_dct.h"
#include "threads_case.h"

namespace {

std::vector<std::uint8_t> code_picture() {
    const std::vector<std::uint8_t>& pixels = thread_case_picture(4096, 4096);
    auto results = dct_code({pixels, 4096, 4096}, DctParameters{});
    if (!results) return {};
    std::vector<std::uint8_t> bytes = results->decoded;
    bytes.insert(bytes.end(), results->coefficients.begin(), results->coefficients.end());
    bytes.insert(bytes.end(), results->error.begin(), results->error.end());
    append_bits(bytes, results->bits_per_pixel);
    return bytes;
}

// Timed without copying the three pictures into one result: the coder's own
// fresh buffers are part of its time, the copy is not.
void code_only() { (void)dct_code({thread_case_picture(4096, 4096), 4096, 4096}, DctParameters{}); }

const bool registered = register_thread_case({"DCT", "4096²", 8.0, code_picture, code_only});

}  // namespace
