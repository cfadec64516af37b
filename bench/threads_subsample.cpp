// Subsampling a 4096 x 4096 picture by 2 with the 21-tap Hamming prefilter.
#include <cstring>

#include "parallel.h"
#include "subsample.h"
#include "threads_case.h"

namespace {

void subsample_into(std::vector<std::uint8_t>& image) {
    const std::vector<std::uint8_t>& picture = thread_case_picture(4096, 4096);
    image.resize(picture.size());
    // It works in place: the picture is put back first, on the job's threads.
    parallel_ranges(picture.size(), std::size_t(1) << 16, [&](std::size_t begin, std::size_t end) {
        std::memcpy(image.data() + begin, picture.data() + begin, end - begin);
    });
    subsample_image(image, 4096, 4096, 2, 21, PrefilterWindow::hamming);
}

std::vector<std::uint8_t> subsample() {
    std::vector<std::uint8_t> image;
    subsample_into(image);
    return image;
}

// Timed into the same 16 MB each time.
void subsample_in_place() {
    static std::vector<std::uint8_t> kept;
    subsample_into(kept);
}

const bool registered = register_thread_case({"Subsample", "4096²", 8.0, subsample, subsample_in_place});

}  // namespace
