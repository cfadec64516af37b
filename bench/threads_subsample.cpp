// Subsampling a 4096 x 4096 picture by 2 with the 21-tap Hamming prefilter.
#include "subsample.h"
#include "threads_case.h"

namespace {

const bool registered = register_thread_case({"Subsample", "4096²", 8.0, [] {
    std::vector<std::uint8_t> image = thread_case_picture(4096, 4096);
    subsample_image(image, 4096, 4096, 2, 21, PrefilterWindow::hamming);
    return image;
}});

}  // namespace
