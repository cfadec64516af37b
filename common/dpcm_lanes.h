// DPCM rows coded four at a time in the lanes of AVX2 vectors, where the
// processor has them and the plain path is not forced (cpu_features.h), for
// an error-free channel. Every lane does exactly the scalar coder's
// operations, so the results are the same to the bit.
#pragma once

#include <cstdint>
#include <span>

#include "dpcm_quantiser.h"

namespace dpcm_detail {

// Codes the first rows of the image in whole bands of four and returns how
// many it coded (0 on the plain path or without a cell quantiser). The
// encoder's and the decoder's reconstructions of the last of them go to
// encoder_last and decoder_last (columns + 2 values, mu at both ends), where
// the rows left over find their row above.
int code_rows_in_lanes(std::span<std::uint8_t> image, std::span<std::uint8_t> difference, int columns, int rows,
                       const DpcmCoefficients& coefficients, const ScaledQuantiser& quantiser,
                       const CellQuantiser& cells, const CellGuess& guess, double mean, double* encoder_last,
                       double* decoder_last);

}  // namespace dpcm_detail
