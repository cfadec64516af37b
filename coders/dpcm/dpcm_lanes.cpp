#include "dpcm_lanes.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace dpcm_detail {
namespace {

// --- Four rows in the four lanes of an AVX2 vector ---------------------------
//
// The rows of a band of four are coded in the lanes of one vector, row r two
// columns behind row r - 1 as in code_band, every lane doing exactly the
// scalar operations of code_pixel. The band's reconstructions are kept
// skewed: lane r writes its column i at step t = i + 2r, so at step s lane r
// finds its up-right neighbour (row r - 1, column s - 2r + 1) at step s - 1
// of lane r - 1, and lane 0 finds it in lane 3 of the band above at step
// s + 7. A vector load, a lane shift and one blend give all four. Columns -1
// and C of every lane hold mu and are never written.
constexpr int simd_rows = 4;
constexpr int skew_pad = 8;

struct SkewedBand {
    std::vector<double> values;  // (steps) x 4 lanes
    double* at(int t) { return values.data() + std::size_t(t + skew_pad) * simd_rows; }
    const double* at(int t) const { return values.data() + std::size_t(t + skew_pad) * simd_rows; }
};

__attribute__((target("avx2"))) inline __m256d clip_avx2(__m256d v) {
    return _mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), _mm256_set1_pd(255.0));
}

__attribute__((target("avx2"))) inline __m256d truncate_avx2(__m256d v) {
    return _mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
}

// Lanes [b3, a0, a1, a2]: the lane above of each, lane 0 from the band above.
__attribute__((target("avx2"))) inline __m256d shifted_up(const double* current, double from_above) {
    const __m256d moved = _mm256_permute4x64_pd(_mm256_loadu_pd(current), _MM_SHUFFLE(2, 1, 0, 3));
    return _mm256_blend_pd(moved, _mm256_set1_pd(from_above), 0x1);
}

// Each lane's columns and its left neighbours before its first.
struct LaneRanges {
    int begin[simd_rows];
    int end[simd_rows];
    double encoder_left[simd_rows];
    double decoder_left[simd_rows];
};

struct SimdConstants {
    DpcmCoefficients c;
    const DpcmLaneCell* cells;
    CellGuess guess;
    double last_cell;
    double mean;
    int columns;
};

// One band of four rows in flight; step(s) codes lane r's column s - 2r.
class SimdBand {
public:
    // Lane r codes columns [begin[r], end[r]) of its row, starting from the
    // left neighbour left[r] (encoder, decoder).
    __attribute__((target("avx2"))) SimdBand(const SimdConstants& k, std::uint8_t* const rows[simd_rows],
                                             std::uint8_t* const differences[simd_rows], const SkewedBand& encoder_above,
                                             SkewedBand& encoder_band, const SkewedBand& decoder_above,
                                             SkewedBand& decoder_band, const LaneRanges& ranges)
        : k_(k), encoder_above_(&encoder_above), encoder_band_(&encoder_band), decoder_above_(&decoder_above),
          decoder_band_(&decoder_band) {
        first_ = full_from_ = std::numeric_limits<int>::min();
        end_ = full_to_ = std::numeric_limits<int>::max();
        int lowest = end_, highest = first_;
        for (int r = 0; r < simd_rows; ++r) {
            rows_[r] = rows[r];
            differences_[r] = differences[r];
            begin_[r] = ranges.begin[r];
            end_column_[r] = ranges.end[r];
            lowest = std::min(lowest, begin_[r] + 2 * r);
            highest = std::max(highest, end_column_[r] + 2 * r);
            full_from_ = std::max(full_from_, begin_[r] + 2 * r);
            full_to_ = std::min(full_to_, end_column_[r] + 2 * r);
        }
        first_ = lowest - 2;
        end_ = highest;
        encoder_left_ = _mm256_setr_pd(ranges.encoder_left[0], ranges.encoder_left[1], ranges.encoder_left[2],
                                       ranges.encoder_left[3]);
        decoder_left_ = _mm256_setr_pd(ranges.decoder_left[0], ranges.decoder_left[1], ranges.decoder_left[2],
                                       ranges.decoder_left[3]);
        encoder_up_left_ = encoder_up_ = decoder_up_left_ = decoder_up_ = _mm256_set1_pd(k.mean);
    }

    // The steps that give every lane its columns: from two before the first
    // lane's first, which fill the neighbours above, to the last column of
    // the last lane.
    int first_step() const { return first_; }
    int end_step() const { return end_; }

    // The steps in which every lane holds a pixel.
    int first_full_step() const { return full_from_; }
    int end_full_step() const { return full_to_; }

    template <bool full>
    __attribute__((target("avx2"))) inline void step(int s) {
        const __m256d encoder_up_right = shifted_up(encoder_band_->at(s - 1), encoder_above_->at(s + 7)[3]);
        const __m256d decoder_up_right = shifted_up(decoder_band_->at(s - 1), decoder_above_->at(s + 7)[3]);
        const __m256d c_up_left = _mm256_set1_pd(k_.c.up_left), c_up = _mm256_set1_pd(k_.c.up);
        const __m256d c_up_right = _mm256_set1_pd(k_.c.up_right), c_left = _mm256_set1_pd(k_.c.left);
        const __m256d encoder_above = _mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(c_up_left, encoder_up_left_), _mm256_mul_pd(c_up, encoder_up_)),
            _mm256_mul_pd(c_up_right, encoder_up_right));
        const __m256d decoder_above = _mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(c_up_left, decoder_up_left_), _mm256_mul_pd(c_up, decoder_up_)),
            _mm256_mul_pd(c_up_right, decoder_up_right));
        encoder_up_left_ = encoder_up_;
        encoder_up_ = encoder_up_right;
        decoder_up_left_ = decoder_up_;
        decoder_up_ = decoder_up_right;
        if (s < 0) return;  // these steps only fill the neighbours above

        // Which lanes hold a pixel at this step.
        const bool all_active = full || (s >= full_from_ && s < full_to_);
        int active[simd_rows];
        int input[simd_rows];
        for (int r = 0; r < simd_rows; ++r) {
            const int i = s - 2 * r;
            active[r] = all_active || (i >= begin_[r] && i < end_column_[r]);
            input[r] = active[r] ? rows_[r][i] : 0;
        }
        // Built from registers: a vector load of four fresh scalar stores
        // would wait for them.
        const __m256d original = _mm256_cvtepi32_pd(_mm_setr_epi32(input[0], input[1], input[2], input[3]));

        const __m256d encoder_prediction = _mm256_add_pd(_mm256_mul_pd(c_left, encoder_left_), encoder_above);
        const __m256d decoder_prediction = _mm256_add_pd(_mm256_mul_pd(c_left, decoder_left_), decoder_above);
        const __m256d e = _mm256_sub_pd(original, encoder_prediction);
        const __m256d known =
            _mm256_mul_pd(_mm256_sub_pd(_mm256_sub_pd(original, encoder_above), _mm256_set1_pd(k_.guess.start)),
                          _mm256_set1_pd(k_.guess.scale));
        __m256d position = _mm256_sub_pd(known, _mm256_mul_pd(_mm256_set1_pd(k_.guess.left_scale), encoder_left_));
        position = _mm256_min_pd(_mm256_max_pd(position, _mm256_setzero_pd()), _mm256_set1_pd(k_.last_cell));
        alignas(16) std::int32_t cell_index[simd_rows];
        _mm_store_si128(reinterpret_cast<__m128i*>(cell_index), _mm256_cvttpd_epi32(position));
        // Four cells, transposed: thresholds, levels below and levels above.
        const __m256d c0 = _mm256_load_pd(&k_.cells[cell_index[0]].threshold);
        const __m256d c1 = _mm256_load_pd(&k_.cells[cell_index[1]].threshold);
        const __m256d c2 = _mm256_load_pd(&k_.cells[cell_index[2]].threshold);
        const __m256d c3 = _mm256_load_pd(&k_.cells[cell_index[3]].threshold);
        const __m256d low01 = _mm256_unpacklo_pd(c0, c1), high01 = _mm256_unpackhi_pd(c0, c1);
        const __m256d low23 = _mm256_unpacklo_pd(c2, c3), high23 = _mm256_unpackhi_pd(c2, c3);
        const __m256d threshold = _mm256_permute2f128_pd(low01, low23, 0x20);
        const __m256d level_below = _mm256_permute2f128_pd(high01, high23, 0x20);
        const __m256d level_above = _mm256_permute2f128_pd(low01, low23, 0x31);
        const __m256d reached = _mm256_cmp_pd(threshold, e, _CMP_LE_OQ);
        const __m256d level = _mm256_blendv_pd(level_below, level_above, reached);

        const __m256d half = _mm256_set1_pd(0.5);
        const __m256d encoded = truncate_avx2(clip_avx2(_mm256_add_pd(_mm256_add_pd(level, encoder_prediction), half)));
        const __m256d decoded = clip_avx2(_mm256_add_pd(_mm256_add_pd(level, decoder_prediction), half));
        const __m256d decoded_grey = truncate_avx2(decoded);
        const __m256d difference = clip_avx2(_mm256_add_pd(
            _mm256_mul_pd(_mm256_sub_pd(decoded, original), _mm256_set1_pd(5.0)), _mm256_set1_pd(128.0)));

        alignas(16) std::int32_t grey[simd_rows], diff[simd_rows];
        _mm_store_si128(reinterpret_cast<__m128i*>(grey), _mm256_cvttpd_epi32(decoded_grey));
        _mm_store_si128(reinterpret_cast<__m128i*>(diff), _mm256_cvttpd_epi32(difference));
        if (all_active) {
            _mm256_storeu_pd(encoder_band_->at(s), encoded);
            _mm256_storeu_pd(decoder_band_->at(s), decoded_grey);
            encoder_left_ = encoded;
            decoder_left_ = decoded_grey;
            for (int r = 0; r < simd_rows; ++r) {
                rows_[r][s - 2 * r] = std::uint8_t(grey[r]);
                differences_[r][s - 2 * r] = std::uint8_t(diff[r]);
            }
            return;
        }
        // A step with idle lanes: they keep what they hold (mu at their ends).
        const __m256d busy = _mm256_castsi256_pd(_mm256_set_epi64x(-std::int64_t(active[3]), -std::int64_t(active[2]),
                                                                   -std::int64_t(active[1]), -std::int64_t(active[0])));
        _mm256_storeu_pd(encoder_band_->at(s), _mm256_blendv_pd(_mm256_loadu_pd(encoder_band_->at(s)), encoded, busy));
        _mm256_storeu_pd(decoder_band_->at(s),
                         _mm256_blendv_pd(_mm256_loadu_pd(decoder_band_->at(s)), decoded_grey, busy));
        encoder_left_ = _mm256_blendv_pd(encoder_left_, encoded, busy);
        decoder_left_ = _mm256_blendv_pd(decoder_left_, decoded_grey, busy);
        for (int r = 0; r < simd_rows; ++r)
            if (active[r]) {
                rows_[r][s - 2 * r] = std::uint8_t(grey[r]);
                differences_[r][s - 2 * r] = std::uint8_t(diff[r]);
            }
    }

private:
    SimdConstants k_;
    std::uint8_t* rows_[simd_rows];
    std::uint8_t* differences_[simd_rows];
    const SkewedBand* encoder_above_;
    SkewedBand* encoder_band_;
    const SkewedBand* decoder_above_;
    SkewedBand* decoder_band_;
    int begin_[simd_rows], end_column_[simd_rows];
    int first_, end_, full_from_, full_to_;
    __m256d encoder_left_, decoder_left_, encoder_up_left_, encoder_up_, decoder_up_left_, decoder_up_;
};

// Two bands at once, the lower one eight steps behind, so that its top row
// finds the upper band's bottom row done: two independent chains for the
// processor to overlap.
constexpr int band_lag = 8;

// The bands are copied into locals, so that their states can live in
// registers: the pixel stores through byte pointers could alias anything in
// memory.
__attribute__((target("avx2"))) void code_two_bands_avx2(const SimdBand& upper_band, const SimdBand& lower_band) {
    SimdBand upper = upper_band, lower = lower_band;
    const int first = std::min(upper.first_step(), lower.first_step() + band_lag);
    const int end = std::max(upper.end_step(), lower.end_step() + band_lag);
    const int full_from = std::max(upper.first_full_step(), lower.first_full_step() + band_lag);
    const int full_to = std::min(upper.end_full_step(), lower.end_full_step() + band_lag);
    for (int s = first; s < end; ++s) {
        if (s >= full_from && s < full_to) {
            upper.step<true>(s);
            lower.step<true>(s - band_lag);
            continue;
        }
        if (s >= upper.first_step() && s < upper.end_step()) upper.step<false>(s);
        if (s - band_lag >= lower.first_step() && s - band_lag < lower.end_step()) lower.step<false>(s - band_lag);
    }
}

__attribute__((target("avx2"))) void code_one_band_avx2(const SimdBand& band_in) {
    SimdBand band = band_in;
    for (int s = band.first_step(); s < band.end_step(); ++s) {
        if (s >= band.first_full_step() && s < band.end_full_step())
            band.step<true>(s);
        else
            band.step<false>(s);
    }
}

// The six skewed bands of a coder (the band above, the upper and the lower
// band, for the encoder and the decoder), each with mu at both ends of every
// lane, kept per thread for the tiles.
struct BandStore {
    SkewedBand encoder_above, encoder_band, encoder_lower, decoder_above, decoder_band, decoder_lower;

    void prepare(int columns, double mean) {
        const std::size_t size = (std::size_t(columns) + 24 + skew_pad) * simd_rows;
        for (SkewedBand* band : all()) {
            if (band->values.size() < size) band->values.assign(size, mean);
            for (int lane = 0; lane < simd_rows; ++lane) {
                band->at(2 * lane - 1)[lane] = mean;
                band->at(columns + 2 * lane)[lane] = mean;
            }
        }
    }
    std::array<SkewedBand*, 6> all() {
        return {&encoder_above, &encoder_band, &encoder_lower, &decoder_above, &decoder_band, &decoder_lower};
    }
};

std::array<std::uint8_t*, simd_rows> rows_from(std::span<std::uint8_t> picture, int columns, int y) {
    std::array<std::uint8_t*, simd_rows> rows{};
    for (int r = 0; r < simd_rows; ++r) rows[std::size_t(r)] = picture.data() + std::size_t(y + r) * std::size_t(columns);
    return rows;
}

SimdConstants constants_of(const LaneCoder& coder) {
    return {coder.coefficients, coder.cells, coder.guess, coder.last_cell, coder.mean, coder.columns};
}

// A band of the tile: its rows' columns and left neighbours, and the
// neighbours of its first pixels (from the tile on the left) put where the
// band's own reconstructions go.
LaneRanges enter_band(const DpcmTile& tile, const DpcmTileEdges& edges, int first_row, double mean,
                      SkewedBand& encoder_band, SkewedBand& decoder_band) {
    LaneRanges ranges{};
    for (int lane = 0; lane < simd_rows; ++lane) {
        const int r = first_row + lane;
        ranges.begin[lane] = tile.row_begin(r);
        ranges.end[lane] = tile.row_end(r);
        ranges.encoder_left[lane] = ranges.decoder_left[lane] = mean;
        if (tile.at_left) continue;
        const DpcmRowContext& context = edges.context_in[tile.top + r];
        for (int j = 0; j < 2; ++j) {
            const int step = ranges.begin[lane] - 2 + j + 2 * lane;
            encoder_band.at(step)[lane] = context.encoder[j];
            decoder_band.at(step)[lane] = context.decoder[j];
        }
        ranges.encoder_left[lane] = context.encoder[1];
        ranges.decoder_left[lane] = context.decoder[1];
    }
    return ranges;
}

// The band's last two columns of every row, for the tile on the right.
void leave_band(const DpcmTile& tile, const DpcmTileEdges& edges, int first_row, const SkewedBand& encoder_band,
                const SkewedBand& decoder_band) {
    if (tile.at_right) return;
    for (int lane = 0; lane < simd_rows; ++lane) {
        const int r = first_row + lane;
        DpcmRowContext& context = edges.context_out[tile.top + r];
        for (int j = 0; j < 2; ++j) {
            const int step = tile.row_end(r) - 2 + j + 2 * lane;
            context.encoder[j] = encoder_band.at(step)[lane];
            context.decoder[j] = decoder_band.at(step)[lane];
        }
    }
}

}  // namespace

std::vector<DpcmLaneCell> dpcm_lane_cells(const ScaledQuantiser& quantiser, const CellQuantiser& cells) {
    std::vector<DpcmLaneCell> lane_cells(cells.cells.size());
    for (std::size_t k = 0; k < lane_cells.size(); ++k) {
        const auto& cell = cells.cells[k];
        const bool has_threshold = std::isfinite(cell.threshold);
        lane_cells[k] = {cell.threshold, quantiser.level[std::size_t(cell.below)],
                         quantiser.level[std::size_t(cell.below + (has_threshold ? 1 : 0))], 0.0};
    }
    return lane_cells;
}

int code_tile_in_lanes(const LaneCoder& coder, const DpcmTile& tile, const DpcmTileEdges& edges, double* encoder_last,
                       double* decoder_last) {
    if (coder.cells == nullptr || tile.rows < simd_rows) return 0;
    thread_local BandStore store;
    store.prepare(coder.columns, coder.mean);
    SkewedBand* encoder_above = &store.encoder_above;
    SkewedBand* decoder_above = &store.decoder_above;
    SkewedBand* encoder_band = &store.encoder_band;
    SkewedBand* decoder_band = &store.decoder_band;
    SkewedBand* encoder_lower = &store.encoder_lower;
    SkewedBand* decoder_lower = &store.decoder_lower;
    // The row above the tile in the bottom lane of the band above, over the
    // columns its top row reaches.
    for (int x = tile.row_begin(0) - 1; x <= tile.row_end(0); ++x) {
        encoder_above->at(x + 2 * (simd_rows - 1))[simd_rows - 1] = edges.encoder_above[1 + x];
        decoder_above->at(x + 2 * (simd_rows - 1))[simd_rows - 1] = edges.decoder_above[1 + x];
    }
    const SimdConstants constants = constants_of(coder);
    int r0 = 0;
    for (; r0 + 2 * simd_rows <= tile.rows; r0 += 2 * simd_rows) {
        const LaneRanges upper_ranges = enter_band(tile, edges, r0, coder.mean, *encoder_band, *decoder_band);
        const LaneRanges lower_ranges =
            enter_band(tile, edges, r0 + simd_rows, coder.mean, *encoder_lower, *decoder_lower);
        const auto upper_rows = rows_from(coder.image, coder.columns, tile.top + r0);
        const auto upper_differences = rows_from(coder.difference, coder.columns, tile.top + r0);
        const auto lower_rows = rows_from(coder.image, coder.columns, tile.top + r0 + simd_rows);
        const auto lower_differences = rows_from(coder.difference, coder.columns, tile.top + r0 + simd_rows);
        const SimdBand upper(constants, upper_rows.data(), upper_differences.data(), *encoder_above, *encoder_band,
                             *decoder_above, *decoder_band, upper_ranges);
        const SimdBand lower(constants, lower_rows.data(), lower_differences.data(), *encoder_band, *encoder_lower,
                             *decoder_band, *decoder_lower, lower_ranges);
        code_two_bands_avx2(upper, lower);
        leave_band(tile, edges, r0, *encoder_band, *decoder_band);
        leave_band(tile, edges, r0 + simd_rows, *encoder_lower, *decoder_lower);
        std::swap(encoder_above, encoder_lower);
        std::swap(decoder_above, decoder_lower);
    }
    if (r0 + simd_rows <= tile.rows) {
        const LaneRanges ranges = enter_band(tile, edges, r0, coder.mean, *encoder_band, *decoder_band);
        const auto band_rows = rows_from(coder.image, coder.columns, tile.top + r0);
        const auto band_differences = rows_from(coder.difference, coder.columns, tile.top + r0);
        const SimdBand band(constants, band_rows.data(), band_differences.data(), *encoder_above, *encoder_band,
                            *decoder_above, *decoder_band, ranges);
        code_one_band_avx2(band);
        leave_band(tile, edges, r0, *encoder_band, *decoder_band);
        std::swap(encoder_above, encoder_band);
        std::swap(decoder_above, decoder_band);
        r0 += simd_rows;
    }
    const int last = r0 - 1;
    for (int x = tile.row_begin(last); x < tile.row_end(last); ++x) {
        encoder_last[1 + x] = encoder_above->at(x + 2 * (simd_rows - 1))[simd_rows - 1];
        decoder_last[1 + x] = decoder_above->at(x + 2 * (simd_rows - 1))[simd_rows - 1];
    }
    return r0;
}

int code_rows_in_lanes(const LaneCoder& coder, int rows, double* encoder_last, double* decoder_last) {
    const int columns = coder.columns;
    const double mean = coder.mean;
    if (coder.cells == nullptr || rows < simd_rows) return 0;
    int y0 = 0;
    // Whole bands of four rows in the vector lanes; the rows left over go
    // on below from the last band's bottom row.
    const std::size_t steps = std::size_t(columns) + 24 + skew_pad;
    auto band_with_ends = [&](double fill) {
        SkewedBand skewed{std::vector<double>(steps * simd_rows, fill)};
        for (int lane = 0; lane < simd_rows; ++lane) {
            skewed.at(2 * lane - 1)[lane] = mean;
            skewed.at(columns + 2 * lane)[lane] = mean;
        }
        return skewed;
    };
    // Above row 0: trunc(mu) for the encoder, mu for the decoder.
    SkewedBand encoder_above = band_with_ends(double(int(mean))), decoder_above = band_with_ends(mean);
    SkewedBand encoder_band = band_with_ends(mean), decoder_band = band_with_ends(mean);
    SkewedBand lower_band = band_with_ends(mean), lower_decoder_band = band_with_ends(mean);
    const SimdConstants constants = constants_of(coder);
    LaneRanges whole_rows{};
    for (int lane = 0; lane < simd_rows; ++lane) {
        whole_rows.begin[lane] = 0;
        whole_rows.end[lane] = columns;
        whole_rows.encoder_left[lane] = whole_rows.decoder_left[lane] = mean;
    }
    for (; y0 + 2 * simd_rows <= rows; y0 += 2 * simd_rows) {
        const auto upper_rows = rows_from(coder.image, columns, y0);
        const auto upper_differences = rows_from(coder.difference, columns, y0);
        const auto lower_rows = rows_from(coder.image, columns, y0 + simd_rows);
        const auto lower_differences = rows_from(coder.difference, columns, y0 + simd_rows);
        SimdBand upper(constants, upper_rows.data(), upper_differences.data(), encoder_above, encoder_band,
                       decoder_above, decoder_band, whole_rows);
        SimdBand lower(constants, lower_rows.data(), lower_differences.data(), encoder_band, lower_band, decoder_band,
                       lower_decoder_band, whole_rows);
        code_two_bands_avx2(upper, lower);
        std::swap(encoder_above, lower_band);
        std::swap(decoder_above, lower_decoder_band);
    }
    if (y0 + simd_rows <= rows) {
        const auto band_rows = rows_from(coder.image, columns, y0);
        const auto band_differences = rows_from(coder.difference, columns, y0);
        SimdBand band(constants, band_rows.data(), band_differences.data(), encoder_above, encoder_band, decoder_above,
                      decoder_band, whole_rows);
        code_one_band_avx2(band);
        std::swap(encoder_above, encoder_band);
        std::swap(decoder_above, decoder_band);
        y0 += simd_rows;
    }
    // The bottom row of the last band, with mu at both ends, for the rows left over.
    encoder_last[0] = encoder_last[columns + 1] = decoder_last[0] = decoder_last[columns + 1] = mean;
    for (int i = 0; i < columns; ++i) {
        encoder_last[1 + i] = encoder_above.at(i + 2 * (simd_rows - 1))[simd_rows - 1];
        decoder_last[1 + i] = decoder_above.at(i + 2 * (simd_rows - 1))[simd_rows - 1];
    }
    return y0;
}

}  // namespace dpcm_detail
