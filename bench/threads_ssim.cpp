// The SSIM of a 4096 x 4096 picture against a copy with every third pixel
// changed: 128 chunks of 32 rows, its figure's bits.
#include "ssim.h"
#include "threads_case.h"

namespace {

std::vector<std::uint8_t> figure_bytes() {
    auto value = ssim({thread_case_picture(4096, 4096), 4096, 4096}, thread_case_changed_picture());
    std::vector<std::uint8_t> bytes;
    if (value && *value) append_bits(bytes, **value);
    return bytes;
}

const bool registered = register_thread_case({"SSIM", "4096²", 8.0, figure_bytes});

}  // namespace
