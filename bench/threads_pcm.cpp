// PCM of a 4096 x 4096 picture at 3 bits with dither and channel errors
// (p = 0.005): the draws of both, chunk by chunk.
#include <cstring>

#include "pcm_code.h"
#include "threads_case.h"

namespace {

const bool registered = register_thread_case({"PCM", "4096²", 8.0, [] {
    const std::vector<std::uint8_t>& picture = thread_case_picture(4096, 4096);
    std::vector<std::uint8_t> image;
    image.reserve(picture.size() + 4);  // the picture and the generator's state after it
    image = picture;
    RandomSource random;
    pcm_code(image, {3, 1.0, 0.005}, random, [] { return std::uint16_t(4711); });
    const std::uint32_t state = random.state();
    image.resize(image.size() + sizeof state);
    std::memcpy(image.data() + image.size() - sizeof state, &state, sizeof state);
    return image;
}});

}  // namespace
