// Motion-compensated prediction of one step of a sequence, from frame k to
// frame k + 1, with block vectors found beforehand.
//
// Frames are C x R grey values, row after row. The frame is cut into blocks
// of b x b pixels from the top-left corner; when C or R is not a multiple of
// b the last block column and row are narrower. Block (i, j) has the vector
// (dx, dy): its pixels (x, y) in frame k + 1 are predicted from the pixels
// (x + dx, y + dy) of frame k. A displaced pixel that falls outside frame k
// is taken from the nearest edge pixel (column and row clamped separately),
// so any vector is safe.
//
// For every pixel, with P the prediction and F_k, F_k+1 the frames:
//   prediction            P(x, y) = F_k(x + dx, y + dy)
//   difference            128 + clip(F_k(x, y) - F_k+1(x, y))
//   displaced difference  128 + clip(P(x, y) - F_k+1(x, y))
// clip limits to -128..127, so 128 means no change. Every result byte is
// passed through a table on the way out (the display values the movie shows,
// or the identity for files of grey values).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tov_file.h"

using GreyTable = std::array<std::uint8_t, 256>;

GreyTable identity_grey_table();
// Each grey value to the grey a display of 128 greys shows for it.
GreyTable display_grey_table();

constexpr std::uint8_t difference_grey(int earlier, int later) {
    const int d = earlier - later;
    return std::uint8_t(128 + (d < -128 ? -128 : (d > 127 ? 127 : d)));
}

// Block columns and rows of a frame: C / b and R / b, rounded up.
int block_columns(ImageSize frame, int block);
int block_rows(ImageSize frame, int block);

// The prediction and the displaced difference of the b rows of block row j
// (rows j b .. j b + b - 1, fewer in a last partial row), with the block
// row's horizontal and vertical components (signed bytes, one per block
// column). Results go to the same rows of `prediction` and `displaced`.
void predict_block_row(std::span<const std::uint8_t> frame, std::span<const std::uint8_t> next, ImageSize size,
                       int block, int block_row, std::span<const std::int8_t> dx, std::span<const std::int8_t> dy,
                       const GreyTable& table, std::span<std::uint8_t> prediction, std::span<std::uint8_t> displaced);

// The frame-wide pass: the plain difference, and frame k itself through the
// table (the picture shown while the step is computed).
void difference_pass(std::span<const std::uint8_t> frame, std::span<const std::uint8_t> next, const GreyTable& table,
                     std::span<std::uint8_t> difference, std::span<std::uint8_t> shown_frame);

// Vector files are TOV files of signed bytes. With B block rows per frame,
// the vectors of step k (frame k to frame k + 1) take the 2 B rows from
// 2 k B on: first the horizontal components of block rows 0..B-1, then their
// vertical components; the byte in column i belongs to block column i.
// Rows wider than the frame's block columns are read whole and their first
// bytes used; narrower ones cannot serve the frame.
bool vector_file_fits(const TovFile& vectors, ImageSize frame, int block);

struct StepOutputs {
    std::span<std::uint8_t> prediction, difference, displaced, shown_frame;  // C x R bytes each
};

// Step k of a sequence held as frames 0..N (C x R bytes each, in order):
// the vectors are read block row by block row into `horizontal` and
// `vertical` (each at least max(C, the file's columns) bytes).
void compute_motion_step(std::span<const std::uint8_t> frames, ImageSize frame, int block, int k, TovFile& vectors,
                         std::span<std::uint8_t> horizontal, std::span<std::uint8_t> vertical,
                         const GreyTable& table, const StepOutputs& out);

// The vector file of a sequence, search method and block size:
// "%s%c%c_%d_%d.TOV" with the directory, the first letter of the sequence
// file's base name in upper case (trevor: T), the first letter of the
// method's name, the range number and the block size. The base name, not the
// label the dialog shows, names the files, so a label can say what the
// sequence shows without moving its vectors.
std::string vector_file_name(std::string_view move_dir, std::string_view sequence_name, std::string_view method_name,
                             int range_number, int block);

// The range number in a vector file's name: the maximum displacement, or for
// the N-step search 2 to the power of the number of steps.
int vector_range_number(bool n_step, int range_value);
