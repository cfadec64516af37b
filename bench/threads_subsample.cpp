// Subsampling a 4096 x 4096 picture by 2 with the 21-tap Hamming prefilter.
#include <cstring>

#include "parallel.h"
#include "subsample.h"
#include "threads_case.h"

namespace {

void subsample_into(std::vector<std::uint8_t>& image) {
    const std::vector<std::uint8_t>& picture = thread_case_picture(4096, 4096);
    image.resize(picture.size());
    (void)subsample_image_into({picture, 4096, 4096}, image, 2, 21, PrefilterWindow::hamming);
}

const bool registered = register_thread_case_into("Subsample", "4096²", 8.0, subsample_into);

}  // namespace
