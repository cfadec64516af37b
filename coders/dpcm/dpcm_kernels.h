// The DPCM coder's kernels: its band coder compiled twice, plain and for
// AVX2 (dpcm_code.cpp), and the AVX2 path's vector lanes (dpcm_lanes.cpp),
// one table for each path, chosen once for the processor.
#pragma once

#include <cstdint>

#include "dpcm_code.h"
#include "dpcm_lanes.h"
#include "dpcm_quantiser.h"
#include "dpcm_wavefront.h"

namespace dpcm_detail {

// One row in the coder: its encoder and decoder states and where its
// neighbours lie. Rows above carry mu at their ends, so no column needs a
// test: above[0] and above[C + 1] are mu, above[1 + i] the row above at
// column i.
struct Row {
    const double* encoder_above;  // the encoder's reconstruction of the row above
    double* encoder_row;          // this row's, written as it goes
    const double* decoder_above;
    double* decoder_row;
    std::uint8_t* pixels;         // input, overwritten with the decoded values
    std::uint8_t* difference;
    std::uint8_t* indices;        // the encoder's indices, or null
    double encoder_left;          // n_L of the encoder and the decoder
    double decoder_left;
    const ChannelError* error;    // the next error at or after this row's first pixel
    std::int32_t start;           // raster position of column 0
    int begin;                    // the columns this row codes
    int end;
};

// Codes a band of `count` rows (1..4), row r two columns behind row r - 1,
// each through columns [begin, end) from its state in `rows`, which is left
// after them; row r's row above is row r - 1's own. `index` is the cell
// quantiser or the scaled quantiser's search.
template <class Index>
using BandCoder = void (*)(const DpcmCoefficients& c, const ScaledQuantiser& quantiser, const Index& index,
                           const CellGuess& guess, Row* rows, int count);

struct Kernels {
    // The band coder for each quantiser index, without and with the
    // channel's errors.
    BandCoder<CellQuantiser> cells_band, cells_band_with_errors;
    BandCoder<ScaledQuantiser> search_band, search_band_with_errors;
    // Whole bands of four rows in the lanes of vectors, for an error-free
    // channel and a cell quantiser (dpcm_lanes.h): the picture's first rows,
    // or a tile's. Null on the plain path, whose band coders take every row.
    int (*rows_in_lanes)(const LaneCoder& coder, int rows, double* encoder_last, double* decoder_last);
    int (*tile_in_lanes)(const LaneCoder& coder, const DpcmTile& tile, const DpcmTileEdges& edges,
                         double* encoder_last, double* decoder_last);
};

extern const Kernels plain_kernels;
extern const Kernels avx2_kernels;  // taken only where kernels() chooses it

// The processor's fastest kernels, the plain ones where the plain path is forced.
const Kernels& kernels();

}  // namespace dpcm_detail
