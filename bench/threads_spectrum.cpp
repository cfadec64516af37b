// The spectrum and the log-scaled spectrum of a 4096 x 4096 picture (the
// whole picture is the transformed square).
#include "spectrum.h"
#include "threads_case.h"

namespace {

std::vector<std::uint8_t> spectrum_of_picture(bool log_scaled) {
    constexpr int side = 4096;
    std::vector<std::uint8_t> pixels = thread_case_picture(side, side);
    const bool done = log_scaled ? compute_log_spectrum(pixels, side, side, side, true)
                                 : compute_spectrum(pixels, side, side, side, true);
    if (!done) pixels.clear();
    return pixels;
}

const bool registered_linear = register_thread_case({"Spectrum", "4096²", 8.0, [] { return spectrum_of_picture(false); }});
const bool registered_log = register_thread_case({"Log spectrum", "4096²", 8.0, [] { return spectrum_of_picture(true); }});

}  // namespace
