// The DPCM picture cut into tiles that several threads code at once.
//
// A pixel needs its left, up-left, up and up-right neighbours coded first. The
// picture is cut into strips of H rows and each strip into tiles W wide
// (dpcm_code.cpp: tile_rows, tile_columns, W > H); a tile's rows are shifted
// one column left for every row down, so that a row's up-right neighbour at
// the tile's right end lies in its own tile. Tile (s, k) then needs only tiles
// (s, k - 1), (s - 1, k) and (s - 1, k + 1) (and those before them), all on
// earlier diagonals d = k + 2 s: the tiles of one diagonal are independent.
// The first and the last tile of a strip are not shifted at their outer ends
// (the last takes the columns left over).
#pragma once

namespace dpcm_detail {

struct DpcmTile {
    int top;       // its first row in the picture
    int rows;
    int begin;     // the columns of its top row
    int end;
    bool at_left;  // the first tile of its strip: every row from column 0
    bool at_right; // the last: every row to the last column
    int columns;   // of the picture

    int row_begin(int r) const { return at_left ? 0 : begin - r; }
    int row_end(int r) const { return at_right ? columns : end - r; }
};

// The values of one row a tile takes from the tile on its left, or gives to
// the one on its right: the encoder's and the decoder's reconstructions of the
// two columns before the boundary.
struct DpcmRowContext {
    double encoder[2];
    double decoder[2];
};

// A tile's neighbours: the row above it (the bottom row of the strip above,
// columns + 2 values with mu at both ends, column x at 1 + x), the rows'
// context from the left tile (indexed by picture row) and where to put the
// context for the right tile.
struct DpcmTileEdges {
    const double* encoder_above;
    const double* decoder_above;
    const DpcmRowContext* context_in;
    DpcmRowContext* context_out;
};

}  // namespace dpcm_detail
