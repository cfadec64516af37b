#include "motion_step.h"

#include "cpu_features.h"
#include "grey.h"
#include "motion_search.h"
#include "motion_step_kernels.h"
#include "parallel.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

using namespace motion_detail;

namespace {

// A table of the form v -> v & mask (the identity and the 128-grey display
// both are) lets whole rows go through the masked kernel (SIMD lanes on the
// AVX2 path); any other table is looked up byte by byte.
std::optional<std::uint8_t> table_mask(const GreyTable& table) {
    const std::uint8_t mask = table[255];
    for (int v = 0; v < 256; ++v)
        if (table[std::size_t(v)] != (v & mask)) return std::nullopt;
    return mask;
}

void table_row_plain(const std::uint8_t* earlier, const std::uint8_t* later, std::size_t count, const GreyTable& table,
                     std::uint8_t* picture, std::uint8_t* difference) {
    for (std::size_t x = 0; x < count; ++x) {
        picture[x] = table[earlier[x]];
        difference[x] = table[difference_grey(earlier[x], later[x])];
    }
}

// The same where the table is v -> v & mask.
void masked_row_plain(const std::uint8_t* earlier, const std::uint8_t* later, std::size_t count,
                      std::uint8_t mask_value, std::uint8_t* picture, std::uint8_t* difference) {
    for (std::size_t x = 0; x < count; ++x) {
        picture[x] = std::uint8_t(earlier[x] & mask_value);
        difference[x] = std::uint8_t(difference_grey(earlier[x], later[x]) & mask_value);
    }
}

// picture = table[earlier], difference = table[128 + clip(earlier - later)].
void table_row(const std::uint8_t* earlier, const std::uint8_t* later, std::size_t count, const GreyTable& table,
               std::optional<std::uint8_t> mask, std::uint8_t* picture, std::uint8_t* difference) {
    if (mask)
        kernels().masked_row(earlier, later, count, *mask, picture, difference);
    else
        table_row_plain(earlier, later, count, table, picture, difference);
}

}  // namespace

namespace motion_detail {

const Kernels plain_kernels{masked_row_plain};

const Kernels& kernels() { return use_avx2() ? avx2_kernels : plain_kernels; }

}  // namespace motion_detail

GreyTable identity_grey_table() {
    GreyTable table{};
    for (int v = 0; v < 256; ++v) table[std::size_t(v)] = std::uint8_t(v);
    return table;
}

GreyTable display_grey_table() {
    GreyTable table{};
    for (int v = 0; v < 256; ++v) table[std::size_t(v)] = display_grey(std::uint8_t(v));
    return table;
}

int block_columns(ImageSize frame, int block) { return block_count(frame.columns, block); }
int block_rows(ImageSize frame, int block) { return block_count(frame.rows, block); }

namespace {

// Scratch of a step, made once: the prediction of one block row in grey
// values, before the table.
struct BlockRowScratch {
    std::vector<std::uint8_t> predicted;  // block x columns
};

// One block's part of the block row's prediction. A block whose displaced
// source lies inside the frame is `Block` rows of one copy each (Block == 0:
// any size); any other takes each pixel from the clamped place.
template <int Block>
void predicted_block(std::span<const std::uint8_t> frame, ImageSize size, int block, int y0, int y_end, int x0, int dx,
                     int dy, std::uint8_t* predicted) {
    const int columns = size.columns, rows = size.rows;
    const int sx = x0 + dx, sy = y0 + dy;
    const std::size_t stride = std::size_t(columns);
    if (y_end - y0 == block && x0 + block <= columns && sx >= 0 && sx + block <= columns && sy >= 0 &&
        sy + block <= rows) {
        const std::uint8_t* source = frame.data() + std::size_t(sy) * stride + std::size_t(sx);
        constexpr bool fixed = Block != 0;
        const int height = fixed ? Block : block;
        for (int r = 0; r < height; ++r)
            std::memcpy(predicted + std::size_t(r) * stride + std::size_t(x0), source + std::size_t(r) * stride,
                        std::size_t(fixed ? Block : block));
        return;
    }
    const int width = std::min(block, columns - x0);
    for (int y = y0; y < y_end; ++y) {
        const std::uint8_t* row = frame.data() + std::size_t(std::clamp(y + dy, 0, rows - 1)) * stride;
        std::uint8_t* out = predicted + std::size_t(y - y0) * stride + std::size_t(x0);
        for (int x = 0; x < width; ++x) out[x] = row[std::clamp(sx + x, 0, columns - 1)];
    }
}

template <int Block>
void predicted_block_row(std::span<const std::uint8_t> frame, ImageSize size, int block, int y0, int y_end,
                         std::span<const std::int8_t> dx, std::span<const std::int8_t> dy, std::uint8_t* predicted) {
    const int blocks = block_columns(size, block);
    for (int i = 0; i < blocks; ++i)
        predicted_block<Block>(frame, size, block, y0, y_end, i * block, dx[std::size_t(i)], dy[std::size_t(i)],
                               predicted);
}

// The block row's prediction is built block by block, then its rows, which
// follow one another in the outputs as in the scratch, go through the
// table in one pass.
void predict_rows(std::span<const std::uint8_t> frame, std::span<const std::uint8_t> next, ImageSize size, int block,
                  int block_row, std::span<const std::int8_t> dx, std::span<const std::int8_t> dy,
                  const GreyTable& table, std::optional<std::uint8_t> mask, BlockRowScratch& scratch,
                  std::span<std::uint8_t> prediction, std::span<std::uint8_t> displaced) {
    const int y0 = block_row * block, y_end = std::min(y0 + block, size.rows);
    std::uint8_t* predicted = scratch.predicted.data();
    switch (block) {
        case 4: predicted_block_row<4>(frame, size, block, y0, y_end, dx, dy, predicted); break;
        case 8: predicted_block_row<8>(frame, size, block, y0, y_end, dx, dy, predicted); break;
        case 16: predicted_block_row<16>(frame, size, block, y0, y_end, dx, dy, predicted); break;
        default: predicted_block_row<0>(frame, size, block, y0, y_end, dx, dy, predicted); break;
    }
    const std::size_t at = std::size_t(y0) * std::size_t(size.columns);
    const std::size_t count = std::size_t(y_end - y0) * std::size_t(size.columns);
    table_row(predicted, next.data() + at, count, table, mask, prediction.data() + at, displaced.data() + at);
}

BlockRowScratch make_scratch(ImageSize size, int block) {
    return {std::vector<std::uint8_t>(std::size_t(std::min(block, size.rows)) * std::size_t(size.columns))};
}

// The step's work is cut into chunks of about 2^17 pixels: a 256 x 256 frame
// is a single chunk, run in the caller, and a 4096 x 4096 one 128.
constexpr std::size_t chunk_pixels = std::size_t(1) << 17;

int block_rows_per_chunk(ImageSize size, int block) {
    const std::size_t row_pixels = std::size_t(size.columns) * std::size_t(block);
    return int(std::clamp<std::size_t>(chunk_pixels / std::max<std::size_t>(row_pixels, 1), 1, 1 << 20));
}

}  // namespace

void predict_block_row(std::span<const std::uint8_t> frame, std::span<const std::uint8_t> next, ImageSize size,
                       int block, int block_row, std::span<const std::int8_t> dx, std::span<const std::int8_t> dy,
                       const GreyTable& table, std::span<std::uint8_t> prediction, std::span<std::uint8_t> displaced) {
    BlockRowScratch scratch = make_scratch(size, block);
    predict_rows(frame, next, size, block, block_row, dx, dy, table, table_mask(table), scratch, prediction, displaced);
}

// Every pixel on its own, so any cut of the frame gives the same bytes.
void difference_pass(std::span<const std::uint8_t> frame, std::span<const std::uint8_t> next, const GreyTable& table,
                     std::span<std::uint8_t> difference, std::span<std::uint8_t> shown_frame) {
    const auto mask = table_mask(table);
    parallel_ranges(frame.size(), chunk_pixels, [&](std::size_t begin, std::size_t end) {
        table_row(frame.data() + begin, next.data() + begin, end - begin, table, mask, shown_frame.data() + begin,
                  difference.data() + begin);
    });
}

bool vector_file_fits(const TovFile& vectors, ImageSize frame, int block) {
    return tov_columns(vectors) >= block_columns(frame, block);
}

void compute_motion_step(std::span<const std::uint8_t> frames, ImageSize frame, int block, int k, TovFile& vectors,
                         std::span<std::uint8_t> horizontal, std::span<std::uint8_t> vertical,
                         const GreyTable& table, const StepOutputs& out) {
    const std::size_t size = frame.pixels();
    const auto earlier = frames.subspan(std::size_t(k) * size, size), later = frames.subspan(std::size_t(k + 1) * size, size);
    const int rows = block_rows(frame, block), columns = block_columns(frame, block);
    const std::uint32_t first = std::uint32_t(2 * k) * std::uint32_t(rows);
    const auto as_signed = [columns](const std::uint8_t* row) {
        return std::span<const std::int8_t>(reinterpret_cast<const std::int8_t*>(row), std::size_t(columns));
    };
    // The step's rows are read in file order, once, so the file is read
    // straight through; each block row then takes its two rows from here.
    const std::size_t width = tov_columns(vectors);
    std::vector<std::uint8_t> step_rows(width * std::size_t(2 * rows));
    for (int r = 0; r < 2 * rows; ++r)
        tov_read_row(vectors, first + std::uint32_t(r), std::span(step_rows).subspan(std::size_t(r) * width, width));
    const auto mask = table_mask(table);
    // A chunk's block rows write their own rows of every output: the
    // prediction and displaced difference block row by block row, then the
    // plain difference and the shown frame of the same rows.
    const int rows_per_chunk = block_rows_per_chunk(frame, block);
    parallel_for(std::size_t((rows + rows_per_chunk - 1) / rows_per_chunk), [&](std::size_t chunk) {
        BlockRowScratch scratch = make_scratch(frame, block);
        const int j_begin = int(chunk) * rows_per_chunk, j_end = std::min(rows, j_begin + rows_per_chunk);
        for (int j = j_begin; j < j_end; ++j)
            predict_rows(earlier, later, frame, block, j, as_signed(step_rows.data() + std::size_t(j) * width),
                         as_signed(step_rows.data() + std::size_t(rows + j) * width), table, mask, scratch,
                         out.prediction, out.displaced);
        const std::size_t begin = std::size_t(j_begin * block) * std::size_t(frame.columns);
        const std::size_t end = std::min<std::size_t>(size, std::size_t(j_end * block) * std::size_t(frame.columns));
        table_row(earlier.data() + begin, later.data() + begin, end - begin, table, mask, out.shown_frame.data() + begin,
                  out.difference.data() + begin);
    });
    // The caller's rows end as reading block row by block row leaves them:
    // with the last block row's vectors.
    if (rows > 0) {
        std::copy_n(step_rows.data() + std::size_t(rows - 1) * width, width, horizontal.data());
        std::copy_n(step_rows.data() + std::size_t(2 * rows - 1) * width, width, vertical.data());
    }
}

std::string vector_file_name(std::string_view move_dir, std::string_view sequence_name, std::string_view method_name,
                             int range_number, int block) {
    std::string name(move_dir);
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    name += sequence_name.empty() ? '?' : upper(sequence_name.front());
    name += method_name.empty() ? '?' : method_name.front();
    name.append("_").append(std::to_string(range_number));
    name.append("_").append(std::to_string(block)).append(".TOV");
    return name;
}

int vector_range_number(bool n_step, int range_value) { return n_step ? 1 << range_value : range_value; }
