// Vector files: the block vectors of a whole sequence, one step (frame k to
// frame k + 1) after another, kept in a TOV file that is read row by row.
//
// With W block columns and B block rows per frame, the vectors of step k take
// the 2 B rows from 2 k B on:
//
//   row 2kB + j,     j = 0 .. B-1   the horizontal components dx of block row j
//   row 2kB + B + j, j = 0 .. B-1   the vertical components dy of block row j
//
// The byte at column i of such a row is the component of block column i as a
// signed 8-bit number (two's complement, -128 to 127). The header's counts
// are W columns and 2 B x steps rows; B itself is not in the file, it follows
// from the frame size and block size of the sequence the vectors belong to.
#pragma once

#include <span>
#include <string>

#include "motion_search.h"
#include "result.h"
#include "tov_file.h"

// The header of a file for `steps` steps of block_columns x block_rows
// vectors, when its counts fit a TOV header (1 .. 32767 each).
Result<TovHeader> vector_file_header(int block_columns, int block_rows, int steps);

// Writes / reads the 2 B rows of one step. Components must lie in -128..127.
// The reader takes the block columns from the file's header; rows past the
// end of the file read as bytes 255, that is -1.
void write_vector_step(TovFile& file, int step, const VectorField& field);
VectorField read_vector_step(TovFile& file, int step, int block_rows);

// Creates `path` holding the steps in order; all fields have one shape.
Result<void> save_vector_file(const std::string& path, std::span<const VectorField> steps);
