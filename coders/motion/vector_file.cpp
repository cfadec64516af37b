/*
 * Converts motion vector fields to and from TOV files of signed bytes. Saving checks that the
 * steps agree in size, derives the header from the first one, then writes the steps in order and
 * finishes the file. Writing and reading a step use the same row formula, so a change to the
 * layout must be made in both.
 */
#include "vector_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

Result<TovHeader> vector_file_header(int block_columns, int block_rows, int steps) {
    // The product is taken in long, and the bound checked, before the count is narrowed to int for
    // the header.
    const long rows = 2L * block_rows * steps;
    if (block_columns < 1 || block_columns > tov_max_count || block_rows < 1 || steps < 1 || rows > tov_max_count)
        return Failure{"the vectors of " + std::to_string(steps) + " steps of " + std::to_string(block_columns) +
                       " x " + std::to_string(block_rows) + " blocks do not fit a TOV file of at most 32767 x 32767"};
    return tov_header_for({block_columns, int(rows)});
}

void write_vector_step(TovFile& file, int step, const VectorField& field) {
    const int W = field.block_columns, B = field.block_rows;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(W));
    for (int half = 0; half < 2; ++half)
        for (int j = 0; j < B; ++j) {
            for (int i = 0; i < W; ++i) {
                const MotionVector v = field.at(i, j);
                row[std::size_t(i)] = std::uint8_t(half == 0 ? v.dx : v.dy);  // two's complement
            }
            // With B = 3, step 1 starts at row 6, and its vertical components for block row 2 go
            // to row 6 + 3 + 2 = 11.
            tov_write_row(file, std::uint32_t(2 * step * B + half * B + j), row);
        }
}

// The field is as wide as the file, which may exceed the frame's block columns. The signed cast
// restores negatives: -3 is stored as 253 and comes back as -3.
VectorField read_vector_step(TovFile& file, int step, int block_rows) {
    const int W = tov_columns(file), B = block_rows;
    VectorField field{W, B, std::vector<MotionVector>(std::size_t(W) * std::size_t(B))};
    std::vector<std::uint8_t> row(static_cast<std::size_t>(W));
    for (int half = 0; half < 2; ++half)
        for (int j = 0; j < B; ++j) {
            tov_read_row(file, std::uint32_t(2 * step * B + half * B + j), row);
            for (int i = 0; i < W; ++i) {
                MotionVector& v = field.vectors[std::size_t(j) * std::size_t(W) + std::size_t(i)];
                (half == 0 ? v.dx : v.dy) = std::int8_t(row[std::size_t(i)]);
            }
        }
    return field;
}

Result<void> save_vector_file(const std::string& path, std::span<const VectorField> steps) {
    if (steps.empty()) return Failure{path + ": no steps to write"};
    // Each step's row offset comes from its own block row count, so unequal fields would overlap
    // or leave gaps.
    for (const VectorField& field : steps)
        if (field.block_columns != steps[0].block_columns || field.block_rows != steps[0].block_rows)
            return Failure{path + ": the steps' vector fields differ in size"};
    auto header = vector_file_header(steps[0].block_columns, steps[0].block_rows, int(steps.size()));
    if (!header) return Failure{path + ": " + header.error()};
    auto file = tov_create(path, *header);
    if (!file) return tov_plain_words.cannot_create(path, file.error());
    for (std::size_t k = 0; k < steps.size(); ++k) write_vector_step(*file, int(k), steps[k]);
    if (auto finished = tov_finish(*file); !finished) return tov_plain_words.cannot_write(path, finished.error());
    return {};
}
