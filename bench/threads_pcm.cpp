// PCM of a 4096 x 4096 picture at 3 bits with dither and channel errors
// (p = 0.005): the draws of both, chunk by chunk.
#include <cstring>

#include "parallel.h"
#include "pcm_code.h"
#include "threads_case.h"

namespace {

// The picture coded in place in `image`, then the generator's state after it.
void code_into(std::vector<std::uint8_t>& image) {
    const std::vector<std::uint8_t>& picture = thread_case_picture(4096, 4096);
    image.reserve(picture.size() + 4);
    image.resize(picture.size());
    // The coder works in place: the picture is put back first, on the job's
    // threads, so that one thread's copy does not weigh in the timing.
    parallel_ranges(picture.size(), std::size_t(1) << 16, [&](std::size_t begin, std::size_t end) {
        std::memcpy(image.data() + begin, picture.data() + begin, end - begin);
    });
    RandomSource random;
    pcm_code(image, {3, 1.0, 0.005}, random, [] { return std::uint16_t(4711); });
    const std::uint32_t state = random.state();
    image.resize(picture.size() + sizeof state);
    std::memcpy(image.data() + picture.size(), &state, sizeof state);
}

std::vector<std::uint8_t> code() {
    std::vector<std::uint8_t> image;
    code_into(image);
    return image;
}

// Timed into the same 16 MB each time: made afresh, they would cost a good
// part of the coding.
void code_in_place() {
    static std::vector<std::uint8_t> kept;
    code_into(kept);
}

const bool registered = register_thread_case({"PCM", "4096²", 8.0, code, code_in_place});

}  // namespace
