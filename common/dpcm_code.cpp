#include "dpcm_code.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "cpu_features.h"
#include "dpcm_lanes.h"
#include "dpcm_quantiser.h"
#include "memory_seam.h"

using namespace dpcm_detail;

namespace {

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
    const ChannelError* error;    // the next error at or after this row's start
    std::int32_t start;           // raster position of column 0
};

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
                                                   const Index& index, const CellGuess& guess, int columns, Row* rows,
                                                   int count) {
    const int steps = columns + 2 * (count - 1);
    int s = 0;
    auto edge_step = [&](int step) {
        for (int r = 0; r < count; ++r) {
            const int i = step - 2 * r;
            if (i >= 0 && i < columns) code_pixel<with_errors>(c, quantiser, index, guess, rows[r], i);
        }
    };
    if (count == band && columns > 2 * band) {
        for (; s <= 2 * (band - 1); ++s) edge_step(s);  // until the last row has started
        Row local[band];
        for (int r = 0; r < band; ++r) local[r] = rows[r];
        for (; s < columns; ++s) {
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
                     const CellGuess& guess, int columns, Row* rows, int count) {
    code_band_steps<with_errors>(c, quantiser, index, guess, columns, rows, count);
}

template <bool with_errors, class Index>
__attribute__((target("avx2"))) void code_band_avx2(const DpcmCoefficients& c, const ScaledQuantiser& quantiser,
                                                    const Index& index, const CellGuess& guess, int columns, Row* rows,
                                                    int count) {
    code_band_steps<with_errors>(c, quantiser, index, guess, columns, rows, count);
}

template <bool with_errors, class Index>
void code_band(const DpcmCoefficients& c, const ScaledQuantiser& quantiser, const Index& index, const CellGuess& guess,
               int columns, Row* rows, int count) {
    if (use_avx2())
        code_band_avx2<with_errors>(c, quantiser, index, guess, columns, rows, count);
    else
        code_band_plain<with_errors>(c, quantiser, index, guess, columns, rows, count);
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

bool dpcm_code(std::span<std::uint8_t> image, std::span<std::uint8_t> difference, int columns, int rows,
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

    std::uint64_t sum = 0;
    for (std::uint8_t x : image) sum += x;
    const double mean = double(sum) / double(pixels);
    const ScaledQuantiser quantiser(table, std::sqrt(parameters.variance));
    const CellQuantiser cells(quantiser);
    const CellGuess guess{cells.start, cells.scale, parameters.coefficients.left * cells.scale};

    auto slot = [&](std::vector<double>& ring, int y) { return ring.data() + width * std::size_t((y + 1) % (band + 1)); };
    // Above row 0: the encoder sees trunc(mu) and mu at the ends, the decoder mu.
    double* encoder_top = slot(encoder_rows, -1);
    double* decoder_top = slot(decoder_rows, -1);
    std::fill(encoder_top, encoder_top + width, double(int(mean)));
    std::fill(decoder_top, decoder_top + width, mean);
    encoder_top[0] = encoder_top[width - 1] = mean;

    const ChannelError* error = errors.data();
    int y0 = 0;
    if (errors.size() == 1 && indices.empty()) {
        y0 = code_rows_in_lanes(image, difference, columns, rows, parameters.coefficients, quantiser, cells, guess,
                                mean, slot(encoder_rows, -1), slot(decoder_rows, -1));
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
            row.encoder_above = slot(encoder_rows, y - 1);
            row.decoder_above = slot(decoder_rows, y - 1);
            row.encoder_row = slot(encoder_rows, y);
            row.decoder_row = slot(decoder_rows, y);
            row.encoder_row[0] = row.encoder_row[width - 1] = mean;
            row.decoder_row[0] = row.decoder_row[width - 1] = mean;
            row.pixels = image.data() + std::size_t(y) * std::size_t(columns);
            row.difference = difference.data() + std::size_t(y) * std::size_t(columns);
            row.indices = indices.empty() ? nullptr : indices.data() + std::size_t(y) * std::size_t(columns);
            row.encoder_left = row.decoder_left = mean;
            row.start = std::int32_t(y) * std::int32_t(columns);
            while (error->position < row.start) ++error;
            row.error = error;
        }
        const DpcmCoefficients& c = parameters.coefficients;
        const bool with_errors = errors.size() > 1;
        if (cells.usable) {
            if (with_errors) code_band<true>(c, quantiser, cells, guess, columns, in_flight, count);
            else code_band<false>(c, quantiser, cells, guess, columns, in_flight, count);
        } else {
            if (with_errors) code_band<true>(c, quantiser, quantiser, guess, columns, in_flight, count);
            else code_band<false>(c, quantiser, quantiser, guess, columns, in_flight, count);
        }
        error = in_flight[count - 1].error;
    }
    return true;
}
