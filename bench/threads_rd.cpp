// The rate-distortion sweeps: their points are coded side by side.
#include "dpcm_coder.h"
#include "jpeg_coder.h"
#include "rd_curves.h"
#include "threads_case.h"

namespace {

// Reduces the curves of one shared picture to their CSV text, so the comparison across thread
// counts sees the figures only as that text prints them.
std::vector<std::uint8_t> sweep(const CoderDescriptor& technique) {
    const std::vector<std::uint8_t>& pixels = thread_case_picture(4096, 4096);
    auto set = rd_curves(technique, {{pixels, 4096, 4096}, "camm200"}, {});
    if (!set) return {};
    const std::string table = rd_csv(*set);
    return {table.begin(), table.end()};
}

// With no `timed` function given, making the text is timed too.
const bool registered = register_thread_case({"rd dpcm", "4096²", 10.0, [] { return sweep(dpcm_coder); }}) &&
                        register_thread_case({"rd jpeg", "4096²", 10.0, [] { return sweep(jpeg_coder); }});

}  // namespace
