// DPCM with the full two-dimensional predictor (model 3, lena's row) on an
// error-free channel, and the predictor fitted to the same picture. The fit's
// variance is one chain of extended-precision additions in raster order,
// which no thread count shortens: its goal is lower.
#include <algorithm>
#include <span>
#include <vector>

#include "dpcm_code.h"
#include "dpcm_fit.h"
#include "threads_case.h"

namespace {

constexpr int side = 4096;

// The decoded picture and the difference picture, into buffers kept from one
// call to the next.
const DpcmResults& code_kept() {
    static DpcmResults kept;
    const DpcmParameters parameters{4, 0, 3, dpcm_coefficients(2, 3), dpcm_error_variance(2, 3), 0.0};
    RandomSource random;
    (void)dpcm_code_into({thread_case_picture(side, side), side, side}, kept, parameters, random);
    return kept;
}

std::vector<std::uint8_t> code_picture() {
    const DpcmResults& coded = code_kept();
    std::vector<std::uint8_t> bytes = coded.decoded;
    bytes.insert(bytes.end(), coded.difference.begin(), coded.difference.end());
    return bytes;
}

std::vector<std::uint8_t> fit_picture() {
    const auto row = dpcm_fit_row({thread_case_picture(side, side), side, side}, 3);
    std::vector<std::uint8_t> bytes;
    if (!row) return bytes;
    for (double value : {row->coefficients.left, row->coefficients.up, row->coefficients.up_left,
                         row->coefficients.up_right, row->variance})
        append_bits(bytes, value);
    return bytes;
}

const bool registered = register_thread_case({"DPCM", "4096²", 4.0, code_picture, [] { (void)code_kept(); }}) &&
                        register_thread_case({"DPCM fit", "4096²", 3.0, fit_picture});

}  // namespace
