// DPCM rows coded four at a time in the lanes of AVX2 vectors, for an
// error-free channel: the AVX2 path's kernels (dpcm_kernels.h), reached only
// through its table. Every lane does exactly the scalar coder's operations,
// so the results are the same to the bit.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dpcm_quantiser.h"
#include "dpcm_wavefront.h"

namespace dpcm_detail {

// A cell of the cell quantiser as the lanes load it: its threshold and the
// levels below and above it.
struct alignas(32) DpcmLaneCell {
    double threshold, level_below, level_above, unused;
};

std::vector<DpcmLaneCell> dpcm_lane_cells(const ScaledQuantiser& quantiser, const CellQuantiser& cells);

// What the lanes need of the coder: the image, its coefficients and quantiser.
struct LaneCoder {
    std::span<std::uint8_t> image;
    std::span<std::uint8_t> difference;
    int columns;
    DpcmCoefficients coefficients;
    const DpcmLaneCell* cells;
    CellGuess guess;
    double last_cell;
    double mean;
};

// Codes the first rows of the image in whole bands of four and returns how
// many it coded (0 without lane cells, or for fewer than four rows). The
// encoder's and the decoder's reconstructions of the last of them go to
// encoder_last and decoder_last (columns + 2 values, mu at both ends), where
// the rows left over find their row above.
int code_rows_in_lanes(const LaneCoder& coder, int rows, double* encoder_last, double* decoder_last);

// Codes the tile's first rows in whole bands of four and returns how many
// (0 without lane cells, or for a tile of fewer than four rows). The last of
// them goes to `last` over the columns it covers, for the rows left over or
// for the tiles below.
int code_tile_in_lanes(const LaneCoder& coder, const DpcmTile& tile, const DpcmTileEdges& edges, double* encoder_last,
                       double* decoder_last);

}  // namespace dpcm_detail
