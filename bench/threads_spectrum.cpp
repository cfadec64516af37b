// The spectrum and the log-scaled spectrum of a 4096 x 4096 picture (the
// whole picture is the transformed square).
#include "spectrum.h"
#include "threads_case.h"

namespace {

std::vector<std::uint8_t> spectrum_of_picture(bool log_scaled) {
    constexpr int side = 4096;
    const GreyView picture{thread_case_picture(side, side), side, side};
    auto spectrum = log_scaled ? compute_log_spectrum(picture, true) : compute_spectrum(picture, true);
    return spectrum ? spectrum.release_value() : std::vector<std::uint8_t>{};
}

const bool registered_linear = register_thread_case({"Spectrum", "4096²", 8.0, [] { return spectrum_of_picture(false); }});
const bool registered_log = register_thread_case({"Log spectrum", "4096²", 8.0, [] { return spectrum_of_picture(true); }});

}  // namespace
