// PCM of a 4096 x 4096 picture at 3 bits with dither and channel errors
// (p = 0.005): the draws of both, chunk by chunk.
#include <cstring>

#include "parallel.h"
#include "pcm_code.h"
#include "threads_case.h"

namespace {

// The picture coded into `image`, then the generator's state after it.
void code_into(std::vector<std::uint8_t>& image) {
    const std::vector<std::uint8_t>& picture = thread_case_picture(4096, 4096);
    image.reserve(picture.size() + 4);
    image.resize(picture.size());
    RandomSource random;
    pcm_code_into({picture, 4096, 4096}, image, {3, 1.0, 0.005}, random, [] { return std::uint16_t(4711); });
    const std::uint32_t state = random.state();
    image.resize(picture.size() + sizeof state);
    std::memcpy(image.data() + picture.size(), &state, sizeof state);
}

const bool registered = register_thread_case_into("PCM", "4096²", 8.0, code_into);

}  // namespace
