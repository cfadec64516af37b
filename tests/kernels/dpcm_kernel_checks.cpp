// The DPCM coder's kernels: the band coder of each quantiser index and
// channel, plain against AVX2, on bands of one to four rows (whole rows and
// a tile's rows, shifted one column a row); and the AVX2 path's vector lanes
// against what the plain path does with the same rows, its band coder in
// bands of four (the plain table has no lanes).
#include <algorithm>
#include <cmath>
#include <limits>

#include "dpcm_kernels.h"
#include "kernel_check.h"

namespace {

using namespace dpcm_detail;

// What every DPCM call shares: the predictor, the quantiser scaled to the
// picture and the picture's mean.
struct Coding {
    DpcmCoefficients c;
    ScaledQuantiser quantiser;
    CellQuantiser cells;
    CellGuess guess;
    double mean;
    int bits;  // of an index, for the channel's errors
};

// A course table's predictor and one of the eleven quantisers, scaled by a
// sigma; with `usable_cells`, one whose cell quantiser can be made.
Coding coding_for(const CallShape& shape, Random& random, bool usable_cells) {
    while (true) {
        const int position = shape.timed ? 6 : random.integer(0, 10);
        const auto table = dpcm_quantiser_table_at(position);
        const ScaledQuantiser quantiser(table, shape.timed ? 12.0 : random.real(0.5, 40.0));
        const CellQuantiser cells(quantiser);
        if (usable_cells && !cells.usable) continue;
        const DpcmCoefficients c = dpcm_coefficients(shape.timed ? 2 : random.integer(0, dpcm_image_count - 1),
                                                     shape.timed ? 3 : random.integer(0, dpcm_model_count - 1));
        int bits = 1;
        while ((1 << bits) < int(table.size())) ++bits;
        const double mean = shape.fill == Fill::zeros ? 0.0 : shape.fill == Fill::highest ? 255.0 : random.real(0.0, 255.0);
        return {c, quantiser, cells, {cells.start, cells.scale, c.left * cells.scale}, mean, bits};
    }
}

// Greys for a fill, or, timed, a picture's: smooth shading with some noise
// on it (a predictor's errors on noise alone would all be large).
void fill_picture(std::span<std::uint8_t> pixels, int columns, const CallShape& shape, Random& random) {
    fill_bytes(pixels, shape.fill, random);
    if (!shape.timed) return;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const double x = double(i % std::size_t(columns)), y = double(i / std::size_t(columns));
        pixels[i] = std::uint8_t(128 + 60 * std::sin(x * 0.05) * std::cos(y * 0.031) + random.integer(-8, 8));
    }
}

// Reconstructions as the coder keeps them: whole greys, mu at both ends.
void fill_row_values(std::span<double> row, Fill fill, Random& random, double mean) {
    for (double& v : row) v = fill == Fill::zeros ? 0.0 : fill == Fill::highest ? 255.0 : double(random.integer(0, 255));
    row.front() = row.back() = mean;
}

// --- The band coders ----------------------------------------------------

struct BandRow {
    int begin, end;
    double encoder_left, decoder_left;
};

struct BandState {
    Coding coding;
    int columns, count;
    std::vector<BandRow> rows;
    // The row above the band, then each row's own, columns + 2 values each.
    std::vector<double> encoder_rows, decoder_rows;
    Padded<std::uint8_t> pixels, difference, indices;
    bool with_indices;
    std::int32_t start;                // raster position of the band's column 0
    std::vector<ChannelError> errors;  // ending in one never reached
    std::vector<std::int64_t> errors_passed;  // by each row, after the call
};

enum class Band { cells, cells_with_errors, search, search_with_errors };

void run_band(BandState& s, Path path, Band band) {
    const Kernels& k = table_on(path, plain_kernels, avx2_kernels);
    const std::size_t width = std::size_t(s.columns) + 2;
    Row rows[4];
    for (int r = 0; r < s.count; ++r) {
        Row& row = rows[r];
        row.encoder_above = s.encoder_rows.data() + std::size_t(r) * width;
        row.decoder_above = s.decoder_rows.data() + std::size_t(r) * width;
        row.encoder_row = s.encoder_rows.data() + std::size_t(r + 1) * width;
        row.decoder_row = s.decoder_rows.data() + std::size_t(r + 1) * width;
        row.pixels = s.pixels.data() + std::size_t(r) * std::size_t(s.columns);
        row.difference = s.difference.data() + std::size_t(r) * std::size_t(s.columns);
        row.indices = s.with_indices ? s.indices.data() + std::size_t(r) * std::size_t(s.columns) : nullptr;
        row.encoder_left = s.rows[std::size_t(r)].encoder_left;
        row.decoder_left = s.rows[std::size_t(r)].decoder_left;
        row.start = s.start + r * s.columns;
        row.begin = s.rows[std::size_t(r)].begin;
        row.end = s.rows[std::size_t(r)].end;
        row.error = std::lower_bound(s.errors.data(), s.errors.data() + s.errors.size() - 1, row.start + row.begin,
                                     [](const ChannelError& e, std::int32_t at) { return e.position < at; });
    }
    const Coding& g = s.coding;
    switch (band) {
        case Band::cells: k.cells_band(g.c, g.quantiser, g.cells, g.guess, rows, s.count); break;
        case Band::cells_with_errors: k.cells_band_with_errors(g.c, g.quantiser, g.cells, g.guess, rows, s.count); break;
        case Band::search: k.search_band(g.c, g.quantiser, g.quantiser, g.guess, rows, s.count); break;
        case Band::search_with_errors:
            k.search_band_with_errors(g.c, g.quantiser, g.quantiser, g.guess, rows, s.count);
            break;
    }
    for (int r = 0; r < s.count; ++r) {
        s.rows[std::size_t(r)].encoder_left = rows[r].encoder_left;
        s.rows[std::size_t(r)].decoder_left = rows[r].decoder_left;
        s.errors_passed[std::size_t(r)] = rows[r].error - s.errors.data();
    }
}

std::unique_ptr<KernelCall> band_call(const CallShape& shape, Random& random, Band band) {
    const bool cells = band == Band::cells || band == Band::cells_with_errors;
    const bool with_errors = band == Band::cells_with_errors || band == Band::search_with_errors;
    BandState s{coding_for(shape, random, cells), int(shape.length), shape.timed ? 4 : random.integer(1, 4), {}, {},
                {}, {}, {}, {}, !shape.timed && random.chance(0.5), 0, {}, {}};
    const int columns = s.columns, count = s.count;
    const std::size_t width = std::size_t(columns) + 2, pixels = std::size_t(count) * std::size_t(columns);
    // Whole rows, or a tile's rows: each one column left of the row above,
    // cut at the tile's left or right end or at neither, with the left
    // tile's columns in place before it.
    const bool tile = !shape.timed && columns >= count + 3 && random.chance(0.5);
    const bool at_left = !tile || random.chance(0.3), at_right = !tile || (!at_left && random.chance(0.5));
    const int top_begin = at_left ? 0 : random.integer(count + 1, columns - 1);
    const int top_end = at_right ? columns : random.integer(std::max(top_begin, count) + 1, columns);
    for (int r = 0; r < count; ++r) {
        const BandRow row{at_left ? 0 : top_begin - r, at_right ? columns : top_end - r, 0.0, 0.0};
        s.rows.push_back(row);
    }
    s.encoder_rows.resize(std::size_t(count + 1) * width);
    s.decoder_rows.resize(s.encoder_rows.size());
    for (int r = 0; r <= count; ++r) {
        fill_row_values(std::span(s.encoder_rows).subspan(std::size_t(r) * width, width), shape.fill, random, s.coding.mean);
        fill_row_values(std::span(s.decoder_rows).subspan(std::size_t(r) * width, width), shape.fill, random, s.coding.mean);
    }
    for (int r = 0; r < count; ++r) {
        BandRow& row = s.rows[std::size_t(r)];
        row.encoder_left = row.begin == 0 ? s.coding.mean : s.encoder_rows[std::size_t(r + 1) * width + std::size_t(row.begin)];
        row.decoder_left = row.begin == 0 ? s.coding.mean : s.decoder_rows[std::size_t(r + 1) * width + std::size_t(row.begin)];
    }
    s.pixels = Padded<std::uint8_t>(pixels, shape.offset);
    s.difference = Padded<std::uint8_t>(pixels, shape.offset);
    s.indices = Padded<std::uint8_t>(pixels, shape.offset);
    fill_picture(s.pixels.values(), columns, shape, random);
    s.start = random.integer(0, 1000) * columns;
    if (with_errors)
        for (std::int32_t at = s.start; at < s.start + std::int32_t(pixels); ++at)
            if (random.chance(shape.timed ? 0.001 : 0.15)) s.errors.push_back({at, random.integer(0, s.coding.bits - 1)});
    s.errors.push_back({std::numeric_limits<std::int32_t>::max(), 0});
    s.errors_passed.resize(std::size_t(count));
    return call_on(
        std::move(s), [band](BandState& state, Path path) { run_band(state, path, band); },
        [](const BandState& state, Outputs& out) {
            out.add("pixels", state.pixels);
            out.add("difference", state.difference);
            out.add("indices", state.indices);
            out.add("encoder rows", std::span<const double>(state.encoder_rows));
            out.add("decoder rows", std::span<const double>(state.decoder_rows));
            for (const BandRow& row : state.rows) {
                out.add_value("encoder's left", row.encoder_left);
                out.add_value("decoder's left", row.decoder_left);
            }
            out.add("errors passed", std::span<const std::int64_t>(state.errors_passed));
        });
}

// --- The lanes, against the plain band coder ----------------------------

// A picture of rows x columns (the tile's rows, tile.top 0) and what the
// lanes read of the coder.
struct LaneState {
    Coding coding;
    std::vector<DpcmLaneCell> lane_cells;
    int columns, rows;
    DpcmTile tile;  // whole rows, for the picture's first rows
    Padded<std::uint8_t> image, difference;
    // The row above the tile and the context from the tile on the left; the
    // context for the one on the right.
    std::vector<double> encoder_above, decoder_above;
    std::vector<DpcmRowContext> context_in, context_out;
    std::vector<double> encoder_last, decoder_last;
    int coded = -1;
    std::vector<double> encoder_ring, decoder_ring;  // the plain coder's rows in flight
};

LaneCoder lane_coder(LaneState& s) {
    return {std::span(s.image.data(), s.image.size()), std::span(s.difference.data(), s.difference.size()), s.columns,
            s.coding.c, s.lane_cells.data(), s.coding.guess, s.coding.cells.last, s.coding.mean};
}

// The plain path's way with the rows the lanes take, whole bands of four
// from the top, as the coder codes a tile's rows (or the picture's, a tile
// of whole rows).
void code_bands_plain(LaneState& s) {
    const DpcmTile& tile = s.tile;
    const std::size_t width = std::size_t(s.columns) + 2;
    s.coded = s.rows >= 4 ? s.rows / 4 * 4 : 0;
    auto slot = [&](std::vector<double>& ring, int r) { return ring.data() + width * std::size_t((r + 1) % 5); };
    const ChannelError none{std::numeric_limits<std::int32_t>::max(), 0};
    for (int r0 = 0; r0 < s.coded; r0 += 4) {
        Row band[4];
        for (int i = 0; i < 4; ++i) {
            const int r = r0 + i;
            Row& row = band[i];
            row = {};
            row.pixels = s.image.data() + std::size_t(r) * std::size_t(s.columns);
            row.difference = s.difference.data() + std::size_t(r) * std::size_t(s.columns);
            row.error = &none;
            row.start = r * s.columns;
            row.begin = tile.row_begin(r);
            row.end = tile.row_end(r);
            row.encoder_left = row.decoder_left = s.coding.mean;
            row.encoder_above = r == 0 ? s.encoder_above.data() : slot(s.encoder_ring, r - 1);
            row.decoder_above = r == 0 ? s.decoder_above.data() : slot(s.decoder_ring, r - 1);
            row.encoder_row = slot(s.encoder_ring, r);
            row.decoder_row = slot(s.decoder_ring, r);
            row.encoder_row[0] = row.encoder_row[width - 1] = row.decoder_row[0] = row.decoder_row[width - 1] = s.coding.mean;
            if (tile.at_left) continue;
            for (int j = 0; j < 2; ++j) {
                row.encoder_row[1 + row.begin - 2 + j] = s.context_in[std::size_t(r)].encoder[j];
                row.decoder_row[1 + row.begin - 2 + j] = s.context_in[std::size_t(r)].decoder[j];
            }
            row.encoder_left = s.context_in[std::size_t(r)].encoder[1];
            row.decoder_left = s.context_in[std::size_t(r)].decoder[1];
        }
        plain_kernels.cells_band(s.coding.c, s.coding.quantiser, s.coding.cells, s.coding.guess, band, 4);
        for (int i = 0; i < 4 && !tile.at_right; ++i)
            for (int j = 0; j < 2; ++j) {
                s.context_out[std::size_t(r0 + i)].encoder[j] = band[i].encoder_row[1 + band[i].end - 2 + j];
                s.context_out[std::size_t(r0 + i)].decoder[j] = band[i].decoder_row[1 + band[i].end - 2 + j];
            }
    }
    if (s.coded == 0) return;
    const int last = s.coded - 1;
    for (int x = tile.row_begin(last); x < tile.row_end(last); ++x) {
        s.encoder_last[std::size_t(1 + x)] = slot(s.encoder_ring, last)[1 + x];
        s.decoder_last[std::size_t(1 + x)] = slot(s.decoder_ring, last)[1 + x];
    }
}

LaneState lane_state(const CallShape& shape, Random& random, int columns, int rows, const DpcmTile& tile) {
    Coding coding = coding_for(shape, random, true);
    const std::size_t width = std::size_t(columns) + 2, pixels = std::size_t(columns) * std::size_t(rows);
    LaneState s{coding, dpcm_lane_cells(coding.quantiser, coding.cells), columns, rows, tile,
                Padded<std::uint8_t>(pixels, shape.offset), Padded<std::uint8_t>(pixels, shape.offset),
                std::vector<double>(width), std::vector<double>(width), std::vector<DpcmRowContext>(std::size_t(rows)),
                std::vector<DpcmRowContext>(std::size_t(rows)), std::vector<double>(width, -1.0),
                std::vector<double>(width, -1.0), -1, std::vector<double>(5 * width), std::vector<double>(5 * width)};
    fill_picture(s.image.values(), columns, shape, random);
    fill_row_values(s.encoder_above, shape.fill, random, coding.mean);
    fill_row_values(s.decoder_above, shape.fill, random, coding.mean);
    for (DpcmRowContext& context : s.context_in)
        for (int j = 0; j < 2; ++j) {
            context.encoder[j] = double(random.integer(0, 255));
            context.decoder[j] = double(random.integer(0, 255));
        }
    return s;
}

void lane_outputs(const LaneState& s, Outputs& out) {
    out.add_value("rows coded", s.coded);
    out.add("image", s.image);
    out.add("difference", s.difference);
    out.add("encoder's last row", std::span<const double>(s.encoder_last));
    out.add("decoder's last row", std::span<const double>(s.decoder_last));
    for (const DpcmRowContext& context : s.context_out) {
        out.add("context out, encoder", std::span<const double>(context.encoder));
        out.add("context out, decoder", std::span<const double>(context.decoder));
    }
}

// The picture's first rows: whole rows under an encoder's row above of
// trunc(mu) and a decoder's of mu, as the coder starts.
std::unique_ptr<KernelCall> rows_call(const CallShape& shape, Random& random) {
    const int columns = int(shape.length), rows = shape.timed ? 64 : random.integer(1, 13);
    LaneState s = lane_state(shape, random, columns, rows, {0, rows, 0, columns, true, true, columns});
    std::fill(s.encoder_above.begin(), s.encoder_above.end(), double(int(s.coding.mean)));
    std::fill(s.decoder_above.begin(), s.decoder_above.end(), s.coding.mean);
    s.encoder_above.front() = s.encoder_above.back() = s.coding.mean;
    // The lanes put mu at both ends of the last row, where the coder's row
    // above has it already.
    s.encoder_last.front() = s.encoder_last.back() = s.decoder_last.front() = s.decoder_last.back() = s.coding.mean;
    return call_on(
        std::move(s),
        [](LaneState& state, Path path) {
            if (path == Path::plain)
                code_bands_plain(state);
            else
                state.coded = avx2_kernels.rows_in_lanes(lane_coder(state), state.rows, state.encoder_last.data(),
                                                         state.decoder_last.data());
        },
        lane_outputs);
}

// A tile `length` columns wide at its top row, each row one column left of
// the one above (dpcm_wavefront.h), first, last or inside its strip, with
// the rows above and the left tile's context random.
std::unique_ptr<KernelCall> tile_call(const CallShape& shape, Random& random) {
    const int rows = shape.timed ? 128 : random.integer(1, 13), wide = int(shape.length);
    bool at_left = !shape.timed && random.chance(0.3), at_right = !shape.timed && random.chance(0.3);
    if (at_left && !at_right && wide <= rows) at_right = true;  // a tile is wider than it is high
    const int margin = rows + 2, begin = at_left ? 0 : margin, end = begin + wide;
    const int columns = at_right ? end : end + margin;
    const LaneState s = lane_state(shape, random, columns, rows, {0, rows, begin, end, at_left, at_right, columns});
    return call_on(
        s,
        [](LaneState& state, Path path) {
            if (path == Path::plain)
                code_bands_plain(state);
            else
                state.coded = avx2_kernels.tile_in_lanes(
                    lane_coder(state), state.tile,
                    {state.encoder_above.data(), state.decoder_above.data(), state.context_in.data(),
                     state.context_out.data()},
                    state.encoder_last.data(), state.decoder_last.data());
        },
        lane_outputs);
}

KernelCheck band_check(const char* name, Band band) {
    return {name, lengths_through(0, 67), true, 2048, "2048 columns, 4 rows",
            [band](const CallShape& shape, Random& random) { return band_call(shape, random, band); }};
}

}  // namespace

KernelTable dpcm_kernel_table() {
    return kernel_table("dpcm", plain_kernels, avx2_kernels, kernels,
                        {band_check("cells_band", Band::cells), band_check("cells_band_with_errors", Band::cells_with_errors),
                         band_check("search_band", Band::search),
                         band_check("search_band_with_errors", Band::search_with_errors),
                         {"rows_in_lanes", lengths_through(1, 67), true, 2048, "2048 columns, 64 rows", rows_call},
                         {"tile_in_lanes", lengths_through(2, 67), true, 136, "136 columns, 128 rows", tile_call}});
}
