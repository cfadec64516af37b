#include "dpcm_lanes.h"

#include "cpu_features.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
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

struct alignas(32) SimdCell {
    double threshold, level_below, level_above, unused;
};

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

struct SimdConstants {
    DpcmCoefficients c;
    const SimdCell* cells;
    CellGuess guess;
    double last_cell;
    double mean;
    int columns;
};

// One band of four rows in flight; step(s) codes lane r's column s - 2r.
class SimdBand {
public:
    __attribute__((target("avx2"))) SimdBand(const SimdConstants& k, std::uint8_t* const rows[simd_rows],
                                             std::uint8_t* const differences[simd_rows], const SkewedBand& encoder_above,
                                             SkewedBand& encoder_band, const SkewedBand& decoder_above,
                                             SkewedBand& decoder_band)
        : k_(k), encoder_above_(&encoder_above), encoder_band_(&encoder_band), decoder_above_(&decoder_above),
          decoder_band_(&decoder_band) {
        for (int r = 0; r < simd_rows; ++r) {
            rows_[r] = rows[r];
            differences_[r] = differences[r];
        }
        encoder_left_ = decoder_left_ = encoder_up_left_ = encoder_up_ = decoder_up_left_ = decoder_up_ =
            _mm256_set1_pd(k.mean);
    }

    // The steps that give every lane its columns: from -2, which fill the
    // neighbours above, to the last column of the bottom lane.
    static int first_step() { return -2; }
    int end_step() const { return k_.columns + 2 * (simd_rows - 1); }

    // A step in which every lane holds a pixel: 6 <= s < C.
    static int first_full_step() { return 2 * (simd_rows - 1); }
    int end_full_step() const { return k_.columns; }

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
        const int columns = k_.columns;
        const bool all_active = full || (s >= 2 * (simd_rows - 1) && s < columns);
        int active[simd_rows];
        int input[simd_rows];
        for (int r = 0; r < simd_rows; ++r) {
            const int i = s - 2 * r;
            active[r] = all_active || (i >= 0 && i < columns);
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
    const int first = SimdBand::first_step(), end = upper.end_step();
    const int full_from = SimdBand::first_full_step() + band_lag, full_to = upper.end_full_step();
    for (int s = first; s < end + band_lag; ++s) {
        if (s >= full_from && s < full_to) {
            upper.step<true>(s);
            lower.step<true>(s - band_lag);
            continue;
        }
        if (s < end) upper.step<false>(s);
        if (s - band_lag >= first) lower.step<false>(s - band_lag);
    }
}

__attribute__((target("avx2"))) void code_one_band_avx2(const SimdBand& band_in) {
    SimdBand band = band_in;
    for (int s = SimdBand::first_step(); s < band.end_step(); ++s) {
        if (s >= SimdBand::first_full_step() && s < band.end_full_step())
            band.step<true>(s);
        else
            band.step<false>(s);
    }
}

}  // namespace

int code_rows_in_lanes(std::span<std::uint8_t> image, std::span<std::uint8_t> difference, int columns, int rows,
                       const DpcmCoefficients& coefficients, const ScaledQuantiser& quantiser,
                       const CellQuantiser& cells, const CellGuess& guess, double mean, double* encoder_last,
                       double* decoder_last) {
    if (!use_avx2() || !cells.usable || rows < simd_rows) return 0;
    int y0 = 0;
    // Whole bands of four rows in the vector lanes; the rows left over go
    // on below from the last band's bottom row.
    std::vector<SimdCell> simd_cells(cells.cells.size());
    for (std::size_t k = 0; k < simd_cells.size(); ++k) {
        const auto& cell = cells.cells[k];
        const bool has_threshold = std::isfinite(cell.threshold);
        simd_cells[k] = {cell.threshold, quantiser.level[std::size_t(cell.below)],
                         quantiser.level[std::size_t(cell.below + (has_threshold ? 1 : 0))], 0.0};
    }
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
    const SimdConstants constants{coefficients, simd_cells.data(), guess, cells.last, mean, columns};
    auto rows_of = [&](int y, std::uint8_t* (&band_rows)[simd_rows], std::uint8_t* (&band_differences)[simd_rows]) {
        for (int r = 0; r < simd_rows; ++r) {
            band_rows[r] = image.data() + std::size_t(y + r) * std::size_t(columns);
            band_differences[r] = difference.data() + std::size_t(y + r) * std::size_t(columns);
        }
    };
    for (; y0 + 2 * simd_rows <= rows; y0 += 2 * simd_rows) {
        std::uint8_t* upper_rows[simd_rows];
        std::uint8_t* upper_differences[simd_rows];
        std::uint8_t* lower_rows[simd_rows];
        std::uint8_t* lower_differences[simd_rows];
        rows_of(y0, upper_rows, upper_differences);
        rows_of(y0 + simd_rows, lower_rows, lower_differences);
        SimdBand upper(constants, upper_rows, upper_differences, encoder_above, encoder_band, decoder_above,
                       decoder_band);
        SimdBand lower(constants, lower_rows, lower_differences, encoder_band, lower_band, decoder_band,
                       lower_decoder_band);
        code_two_bands_avx2(upper, lower);
        std::swap(encoder_above, lower_band);
        std::swap(decoder_above, lower_decoder_band);
    }
    if (y0 + simd_rows <= rows) {
        std::uint8_t* band_rows[simd_rows];
        std::uint8_t* band_differences[simd_rows];
        rows_of(y0, band_rows, band_differences);
        SimdBand band(constants, band_rows, band_differences, encoder_above, encoder_band, decoder_above,
                      decoder_band);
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
