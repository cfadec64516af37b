#include "dpcm_code.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "cpu_features.h"
#include "dpcm_kernels.h"
#include "dpcm_lanes.h"
#include "dpcm_quantiser.h"
#include "fresh_buffers.h"
#include "memory_seam.h"
#include "parallel.h"

using namespace dpcm_detail;

namespace {

// trunc of a value already clipped to 0..255, as a double.
double whole(double x) { return std::trunc(x); }

template <class Index>
inline int quantise(const Index& index, const CellGuess&, double e, double, double) {
    return index.index(e);
}

template <>
inline int quantise<CellQuantiser>(const CellQuantiser& index, const CellGuess& guess, double e, double known,
                                   double left) {
    return index.index(e, known - guess.left_scale * left);
}

template <bool with_errors, class Index>
inline void code_pixel(const DpcmCoefficients& c, const ScaledQuantiser& quantiser, const Index& index,
                       const CellGuess& guess, Row& row, int i) {
    const double* eu = row.encoder_above + i;  // eu[0] up-left, eu[1] up, eu[2] up-right
    const double* du = row.decoder_above + i;
    const double encoder_above = (c.up_left * eu[0] + c.up * eu[1]) + c.up_right * eu[2];
    const double decoder_above = (c.up_left * du[0] + c.up * du[1]) + c.up_right * du[2];
    const double encoder_prediction = c.left * row.encoder_left + encoder_above;
    const double decoder_prediction = c.left * row.decoder_left + decoder_above;

    const double original = row.pixels[i];
    const double known = (original - encoder_above - guess.start) * guess.scale;
    int q = quantise(index, guess, original - encoder_prediction, known, row.encoder_left);
    if (row.indices) row.indices[i] = std::uint8_t(q);
    const double encoded = whole(clip(quantiser.level[std::size_t(q)] + encoder_prediction + 0.5));
    row.encoder_row[1 + i] = encoded;
    row.encoder_left = encoded;
    if constexpr (with_errors) {
        if (row.error->position == row.start + i) {
            q ^= 1 << row.error->bit;
            ++row.error;
        }
    }
    const double decoded = clip(quantiser.level[std::size_t(q)] + decoder_prediction + 0.5);
    const double decoded_grey = whole(decoded);
    row.pixels[i] = std::uint8_t(int(decoded_grey));
    row.difference[i] = std::uint8_t(int(clip((decoded - original) * 5.0 + 128.0)));
    row.decoder_row[1 + i] = decoded_grey;
    row.decoder_left = decoded_grey;
}

// Rows are coded in bands of `band` rows at once, each row two columns behind
// the one above it: pixel (y, i) needs (y - 1, i + 1) and (y, i - 1), both
// done by then. The rows' dependency chains are independent of one another,
// so the processor overlaps them; every pixel is computed exactly as alone.
constexpr int band = 4;

template <bool with_errors, class Index>
[[gnu::always_inline]] inline void code_band_steps(const DpcmCoefficients& c, const ScaledQuantiser& quantiser,
                                                   const Index& index, const CellGuess& guess, Row* rows, int count) {
    // Row r codes column i at step i + 2r; from `full_from` to `full_to`
    // every row has a pixel.
    int first = rows[0].begin, steps = rows[0].end, full_from = first, full_to = steps;
    for (int r = 1; r < count; ++r) {
        first = std::min(first, rows[r].begin + 2 * r);
        steps = std::max(steps, rows[r].end + 2 * r);
        full_from = std::max(full_from, rows[r].begin + 2 * r);
        full_to = std::min(full_to, rows[r].end + 2 * r);
    }
    int s = first;
    auto edge_step = [&](int step) {
        for (int r = 0; r < count; ++r) {
            const int i = step - 2 * r;
            if (i >= rows[r].begin && i < rows[r].end) code_pixel<with_errors>(c, quantiser, index, guess, rows[r], i);
        }
    };
    if (count == band && full_to - full_from > 2) {
        for (; s < full_from; ++s) edge_step(s);  // until the last row has started
        Row local[band];
        for (int r = 0; r < band; ++r) local[r] = rows[r];
        for (; s < full_to; ++s) {
#pragma GCC unroll 4
            for (int r = 0; r < band; ++r) code_pixel<with_errors>(c, quantiser, index, guess, local[r], s - 2 * r);
        }
        for (int r = 0; r < band; ++r) rows[r] = local[r];
    }
    for (; s < steps; ++s) edge_step(s);
}

// The band's loop compiled twice, the second time for AVX2 (the same
// operations in the same order, so the same bits).
template <bool with_errors, class Index>
void code_band_plain(const DpcmCoefficients& c, const ScaledQuantiser& quantiser, const Index& index,
                     const CellGuess& guess, Row* rows, int count) {
    code_band_steps<with_errors>(c, quantiser, index, guess, rows, count);
}

template <bool with_errors, class Index>
__attribute__((target("avx2"))) void code_band_avx2(const DpcmCoefficients& c, const ScaledQuantiser& quantiser,
                                                    const Index& index, const CellGuess& guess, Row* rows, int count) {
    code_band_steps<with_errors>(c, quantiser, index, guess, rows, count);
}

}  // namespace

namespace dpcm_detail {

const Kernels plain_kernels{code_band_plain<false, CellQuantiser>, code_band_plain<true, CellQuantiser>,
                            code_band_plain<false, ScaledQuantiser>, code_band_plain<true, ScaledQuantiser>,
                            nullptr, nullptr};
const Kernels avx2_kernels{code_band_avx2<false, CellQuantiser>, code_band_avx2<true, CellQuantiser>,
                           code_band_avx2<false, ScaledQuantiser>, code_band_avx2<true, ScaledQuantiser>,
                           code_rows_in_lanes, code_tile_in_lanes};

const Kernels& kernels() { return use_avx2() ? avx2_kernels : plain_kernels; }

}  // namespace dpcm_detail

namespace {

// A band with or without channel errors, with the cell quantiser where it
// can be made.
void code_band(const DpcmCoefficients& c, const ScaledQuantiser& quantiser, const CellQuantiser& cells,
               const CellGuess& guess, bool with_errors, Row* rows, int count) {
    const Kernels& k = kernels();
    if (cells.usable)
        (with_errors ? k.cells_band_with_errors : k.cells_band)(c, quantiser, cells, guess, rows, count);
    else
        (with_errors ? k.search_band_with_errors : k.search_band)(c, quantiser, quantiser, guess, rows, count);
}

// What every band of a coding shares.
struct Coder {
    std::span<std::uint8_t> image;
    std::span<std::uint8_t> difference;
    std::span<std::uint8_t> indices;
    int columns;
    int rows;
    const DpcmCoefficients& c;
    const ScaledQuantiser& quantiser;
    const CellQuantiser& cells;
    CellGuess guess;
    double mean;
    std::span<const ChannelError> errors;  // ending in one never reached
    bool with_errors;

    std::size_t width() const { return std::size_t(columns) + 2; }
    Row row(int y, int begin, int end) const {
        Row row{};
        const std::size_t offset = std::size_t(y) * std::size_t(columns);
        row.pixels = image.data() + offset;
        row.difference = difference.data() + offset;
        row.indices = indices.empty() ? nullptr : indices.data() + offset;
        row.encoder_left = row.decoder_left = mean;
        row.start = std::int32_t(y) * std::int32_t(columns);
        row.begin = begin;
        row.end = end;
        row.error = std::lower_bound(errors.data(), errors.data() + errors.size(), row.start + begin,
                                     [](const ChannelError& e, std::int32_t at) { return e.position < at; });
        return row;
    }
};

// --- The picture in tiles, for several threads (dpcm_wavefront.h) ----------

// A strip is a multiple of the lanes' eight rows; a tile is wider than a
// strip is high, so that the first tile's bottom row keeps two pixels and a
// strip's top row finds its row above done by the two tiles above it.
constexpr int tile_rows = 128;
constexpr int tile_columns = 136;

// Codes rows [first, tile.rows) of the tile in bands, the row above `first`
// being encoder_above and decoder_above (with the left tile's context in
// place), and puts the tile's bottom row into encoder_bottom and
// decoder_bottom.
void code_tile_rows(const Coder& coder, const DpcmTile& tile, const DpcmTileEdges& edges, int first,
                    const double* encoder_above, const double* decoder_above, double* encoder_bottom,
                    double* decoder_bottom) {
    const std::size_t width = coder.width();
    thread_local std::vector<double> encoder_ring, decoder_ring;
    if (encoder_ring.size() < width * (band + 1)) {
        encoder_ring.resize(width * (band + 1));
        decoder_ring.resize(width * (band + 1));
    }
    auto slot = [&](std::vector<double>& ring, int r) { return ring.data() + width * std::size_t((r + 1) % (band + 1)); };
    for (int r0 = first; r0 < tile.rows; r0 += band) {
        const int count = std::min(band, tile.rows - r0);
        Row in_flight[band];
        for (int i = 0; i < count; ++i) {
            const int r = r0 + i;
            Row& row = in_flight[i];
            row = coder.row(tile.top + r, tile.row_begin(r), tile.row_end(r));
            row.encoder_above = r == first ? encoder_above : slot(encoder_ring, r - 1);
            row.decoder_above = r == first ? decoder_above : slot(decoder_ring, r - 1);
            row.encoder_row = slot(encoder_ring, r);
            row.decoder_row = slot(decoder_ring, r);
            row.encoder_row[0] = row.encoder_row[width - 1] = coder.mean;
            row.decoder_row[0] = row.decoder_row[width - 1] = coder.mean;
            if (tile.at_left) continue;
            // The left tile's last two columns: this row's left neighbour,
            // and the up-left and up neighbours of the row below.
            const DpcmRowContext& context = edges.context_in[tile.top + r];
            for (int j = 0; j < 2; ++j) {
                row.encoder_row[1 + row.begin - 2 + j] = context.encoder[j];
                row.decoder_row[1 + row.begin - 2 + j] = context.decoder[j];
            }
            row.encoder_left = context.encoder[1];
            row.decoder_left = context.decoder[1];
        }
        code_band(coder.c, coder.quantiser, coder.cells, coder.guess, coder.with_errors, in_flight, count);
        for (int i = 0; i < count; ++i) {
            const Row& row = in_flight[i];
            if (!tile.at_right) {
                DpcmRowContext& context = edges.context_out[tile.top + r0 + i];
                for (int j = 0; j < 2; ++j) {
                    context.encoder[j] = row.encoder_row[1 + row.end - 2 + j];
                    context.decoder[j] = row.decoder_row[1 + row.end - 2 + j];
                }
            }
            if (r0 + i == tile.rows - 1) {
                std::copy(row.encoder_row + 1 + row.begin, row.encoder_row + 1 + row.end, encoder_bottom + 1 + row.begin);
                std::copy(row.decoder_row + 1 + row.begin, row.decoder_row + 1 + row.end, decoder_bottom + 1 + row.begin);
            }
        }
    }
}

// The strips' bottom rows (the row above each strip, the first above row 0)
// and the rows' context from tile to tile, in two sets: a tile reads the one
// of its column's parity and writes the other.
struct Wavefront {
    int across;  // tiles in a strip
    int strips;
    std::vector<double> encoder_edges, decoder_edges;  // (strips + 1) rows of columns + 2
    std::vector<DpcmRowContext> context;               // 2 x rows
};

void code_tile(const Coder& coder, const LaneCoder* lanes, Wavefront& wavefront, int strip, int across) {
    const std::size_t width = coder.width();
    DpcmTile tile{};
    tile.top = strip * tile_rows;
    tile.rows = std::min(tile_rows, coder.rows - tile.top);
    tile.begin = across * tile_columns;
    tile.end = (across + 1) * tile_columns;
    tile.at_left = across == 0;
    tile.at_right = across == wavefront.across - 1;
    tile.columns = coder.columns;
    const std::size_t rows = std::size_t(coder.rows);
    DpcmTileEdges edges{wavefront.encoder_edges.data() + std::size_t(strip) * width,
                        wavefront.decoder_edges.data() + std::size_t(strip) * width,
                        wavefront.context.data() + std::size_t(across % 2) * rows,
                        wavefront.context.data() + std::size_t((across + 1) % 2) * rows};
    double* encoder_bottom = wavefront.encoder_edges.data() + std::size_t(strip + 1) * width;
    double* decoder_bottom = wavefront.decoder_edges.data() + std::size_t(strip + 1) * width;

    thread_local std::vector<double> encoder_between, decoder_between;  // the lanes' last row, for the rows left over
    if (encoder_between.size() < width) {
        encoder_between.resize(width);
        decoder_between.resize(width);
    }
    int first = 0;
    const auto tile_in_lanes = kernels().tile_in_lanes;
    if (lanes && tile_in_lanes) {
        const bool all_in_lanes = tile.rows % 4 == 0;
        first = tile_in_lanes(*lanes, tile, edges, all_in_lanes ? encoder_bottom : encoder_between.data(),
                              all_in_lanes ? decoder_bottom : decoder_between.data());
    }
    if (first == tile.rows) return;
    const double* encoder_above = edges.encoder_above;
    const double* decoder_above = edges.decoder_above;
    if (first > 0) {
        encoder_between[0] = encoder_between[width - 1] = decoder_between[0] = decoder_between[width - 1] = coder.mean;
        if (!tile.at_left) {
            const DpcmRowContext& context = edges.context_in[tile.top + first - 1];
            const int begin = tile.row_begin(first - 1);
            for (int j = 0; j < 2; ++j) {
                encoder_between[std::size_t(1 + begin - 2 + j)] = context.encoder[j];
                decoder_between[std::size_t(1 + begin - 2 + j)] = context.decoder[j];
            }
        }
        encoder_above = encoder_between.data();
        decoder_above = decoder_between.data();
    }
    code_tile_rows(coder, tile, edges, first, encoder_above, decoder_above, encoder_bottom, decoder_bottom);
}

// Codes the picture tile by tile, one diagonal at a time, its tiles spread
// over the threads. False when the wavefront's memory is not available.
bool code_in_tiles(const Coder& coder, const LaneCoder* lanes, int across, int strips) {
    const std::size_t width = coder.width();
    const std::size_t edge_values = std::size_t(strips + 1) * width;
    const std::size_t rows = std::size_t(coder.rows);
    if (!memory_available(2 * edge_values * sizeof(double) + 2 * rows * sizeof(DpcmRowContext))) return false;
    Wavefront wavefront{across, strips, {}, {}, {}};
    try {
        wavefront.encoder_edges.assign(edge_values, coder.mean);
        wavefront.decoder_edges.assign(edge_values, coder.mean);
        wavefront.context.resize(2 * rows);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Above row 0: the encoder sees trunc(mu) and mu at the ends, the decoder mu.
    std::fill(wavefront.encoder_edges.begin() + 1, wavefront.encoder_edges.begin() + std::ptrdiff_t(width - 1),
              double(int(coder.mean)));
    const int diagonals = across + 2 * (strips - 1);
    for (int d = 0; d < diagonals; ++d) {
        const int low = std::max(0, (d - across + 2) / 2);
        const int high = std::min(strips - 1, d / 2);
        parallel_for(std::size_t(high - low + 1), [&](std::size_t chunk) {
            const int strip = low + int(chunk);
            code_tile(coder, lanes, wavefront, strip, d - 2 * strip);
        });
    }
    return true;
}

// The sum of the grey values, exact in integers, in pieces over the threads.
std::uint64_t pixel_sum(std::span<const std::uint8_t> image) {
    constexpr std::size_t piece = std::size_t(1) << 18;
    if (thread_count() == 1 || image.size() <= piece) {
        std::uint64_t sum = 0;
        for (std::uint8_t x : image) sum += x;
        return sum;
    }
    std::vector<std::uint64_t> sums((image.size() + piece - 1) / piece);
    parallel_ranges(image.size(), piece, [&](std::size_t begin, std::size_t end) {
        std::uint64_t sum = 0;
        for (std::size_t i = begin; i < end; ++i) sum += image[i];
        sums[begin / piece] = sum;
    });
    std::uint64_t sum = 0;
    for (std::uint64_t part : sums) sum += part;
    return sum;
}

}  // namespace

std::vector<ChannelError> dpcm_channel_errors(std::int32_t pixels, int bits, int spacing, RandomSource& random) {
    std::vector<ChannelError> errors;
    std::int32_t next = (spacing * random.draw()) / 32768;
    while (next < pixels) {
        const std::int32_t at = next;
        next = next + (spacing * random.draw()) / 32768 + 1;
        errors.push_back({at, (bits * random.draw()) / 32768});
    }
    return errors;
}

int dpcm_quantiser_index(int levels, double sigma, double error) {
    return ScaledQuantiser(dpcm_quantiser_table(levels), sigma).index(error);
}

int dpcm_error_spacing(int bits, double error_probability) {
    const long double quotient = 2.0L / ((long double)bits * (long double)error_probability);
    return int(std::int16_t(int(quotient)));
}

namespace {

// The coding of `image` in place: the picture on entry, the decoded picture on
// return. False, with nothing changed, when the working memory is not there.
bool code_in_place(std::span<std::uint8_t> image, std::span<std::uint8_t> difference, int columns, int rows,
                   const DpcmParameters& parameters, RandomSource& random, const SeedSource& seed,
                   std::span<std::uint8_t> indices) {
    const int levels = (1 << parameters.bits) - parameters.fewer_levels;
    const auto table = dpcm_quantiser_table(levels);
    const std::int32_t pixels = std::int32_t(columns) * std::int32_t(rows);

    // Working rows: the encoder's and the decoder's reconstructions of the
    // rows in flight and the one above them, each with mu at both ends.
    const std::size_t width = std::size_t(columns) + 2;
    std::vector<double> encoder_rows, decoder_rows;
    if (!memory_available(2 * width * (band + 1) * sizeof(double))) return false;
    try {
        encoder_rows.resize(width * (band + 1));
        decoder_rows.resize(width * (band + 1));
    } catch (const std::bad_alloc&) {
        return false;
    }

    std::vector<ChannelError> errors;
    if (parameters.error_probability != 0.0) {
        const int spacing = dpcm_error_spacing(parameters.bits, parameters.error_probability);
        random.seed(seed());
        // The channel draws only at its errors, so they can all be drawn first.
        errors = dpcm_channel_errors(pixels, parameters.bits, spacing, random);
    }
    errors.push_back({std::numeric_limits<std::int32_t>::max(), 0});  // never reached

    const double mean = double(pixel_sum(image)) / double(pixels);
    const ScaledQuantiser quantiser(table, std::sqrt(parameters.variance));
    const CellQuantiser cells(quantiser);
    const CellGuess guess{cells.start, cells.scale, parameters.coefficients.left * cells.scale};
    const Coder coder{image, difference, indices, columns, rows, parameters.coefficients,
                      quantiser, cells, guess, mean, errors, errors.size() > 1};

    // The vector lanes, where the path has them, code an error-free channel
    // with the cell quantiser when no indices are asked for.
    const auto rows_in_lanes = kernels().rows_in_lanes;
    const bool in_lanes = errors.size() == 1 && indices.empty() && cells.usable && rows_in_lanes;
    std::vector<DpcmLaneCell> lane_cells;
    if (in_lanes) lane_cells = dpcm_lane_cells(quantiser, cells);
    const LaneCoder lanes{image, difference, columns, parameters.coefficients, lane_cells.data(),
                          guess, cells.last, mean};

    // On several threads a picture of at least three tiles across and two
    // strips down is coded in tiles (the same pixels to the bit).
    const int across = columns / tile_columns, strips = (rows + tile_rows - 1) / tile_rows;
    if (thread_count() > 1 && across >= 3 && strips >= 2 &&
        code_in_tiles(coder, in_lanes ? &lanes : nullptr, across, strips))
        return true;

    auto slot = [&](std::vector<double>& ring, int y) { return ring.data() + width * std::size_t((y + 1) % (band + 1)); };
    // Above row 0: the encoder sees trunc(mu) and mu at the ends, the decoder mu.
    double* encoder_top = slot(encoder_rows, -1);
    double* decoder_top = slot(decoder_rows, -1);
    std::fill(encoder_top, encoder_top + width, double(int(mean)));
    std::fill(decoder_top, decoder_top + width, mean);
    encoder_top[0] = encoder_top[width - 1] = mean;

    int y0 = 0;
    if (in_lanes) {
        y0 = rows_in_lanes(lanes, rows, slot(encoder_rows, -1), slot(decoder_rows, -1));
        if (y0 > 0 && slot(encoder_rows, -1) != slot(encoder_rows, y0 - 1)) {
            // The rows left over find their row above where slot(y0 - 1) is.
            std::copy_n(slot(encoder_rows, -1), width, slot(encoder_rows, y0 - 1));
            std::copy_n(slot(decoder_rows, -1), width, slot(decoder_rows, y0 - 1));
        }
    }
    for (; y0 < rows; y0 += band) {
        const int count = std::min(band, rows - y0);
        Row in_flight[band];
        for (int r = 0; r < count; ++r) {
            const int y = y0 + r;
            Row& row = in_flight[r];
            row = coder.row(y, 0, columns);
            row.encoder_above = slot(encoder_rows, y - 1);
            row.decoder_above = slot(decoder_rows, y - 1);
            row.encoder_row = slot(encoder_rows, y);
            row.decoder_row = slot(decoder_rows, y);
            row.encoder_row[0] = row.encoder_row[width - 1] = mean;
            row.decoder_row[0] = row.decoder_row[width - 1] = mean;
        }
        code_band(parameters.coefficients, quantiser, cells, guess, coder.with_errors, in_flight, count);
    }
    return true;
}

Failure no_memory() { return Failure{"not enough memory for the coder"}; }

}  // namespace

Result<DpcmResults> dpcm_code(GreyView picture, const DpcmParameters& parameters, RandomSource& random,
                              const SeedSource& seed, DpcmIndices indices) {
    DpcmResults results;
    TRY(dpcm_code_into(picture, results, parameters, random, seed, indices));
    return results;
}

Result<void> dpcm_code_into(GreyView picture, DpcmResults& results, const DpcmParameters& parameters,
                            RandomSource& random, const SeedSource& seed, DpcmIndices indices) {
    const std::size_t pixels = picture.pixels.size();
    try {
        if (results.decoded.size() != pixels || results.difference.size() != pixels)
            resize_fresh_buffers({&results.decoded, &results.difference}, pixels);
        if (indices == DpcmIndices::none)
            results.indices.clear();
        else if (results.indices.size() != pixels)
            resize_fresh_buffers({&results.indices}, pixels);
    } catch (const std::bad_alloc&) {
        return no_memory();
    }
    // The coder decodes over the picture it reads, pixel by pixel: it works
    // on a copy.
    copy_side_by_side(picture.pixels, results.decoded);
    if (!code_in_place(results.decoded, results.difference, picture.columns, picture.rows, parameters, random, seed,
                       results.indices))
        return no_memory();
    return {};
}
