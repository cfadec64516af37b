/*
 * Quantises runs of 64-coefficient blocks with AVX2: each block is divided by the table and
 * rounded row by row, reordered to zigzag by byte shuffles, then stored with a mask of its
 * non-zero values. The shuffles come from a list built at compile time, so the block loop looks up
 * no positions. avx2_kernels hands the function out through the same table type as the plain loop.
 */
#include <immintrin.h>

#include <array>

#include "jpeg_quantise_kernels.h"
#include "jpeg_zigzag.h"
#include "round_avx2.h"

namespace jpeg_quantise_detail {

namespace {

// The zigzag order as byte shuffles of 16-bit values: each group of eight
// zigzag positions is the OR of shuffles of the natural rows it draws from,
// one (group, row) part each; a shuffle byte of -128 gives 0.
struct ShufflePart {
    int group = 0, row = 0;
    std::array<std::int8_t, 16> bytes{};
};
struct ShuffleParts {
    std::array<ShufflePart, 64> parts{};
    int count = 0;
};

constexpr ShuffleParts make_shuffle_parts() {
    ShuffleParts s;
    for (int group = 0; group < 8; ++group)
        for (int row = 0; row < 8; ++row) {
            ShufflePart p{group, row, {}};
            bool used = false;
            for (int e = 0; e < 8; ++e) {
                const int natural = jpeg_zigzag_order[std::size_t(group * 8 + e)];
                const bool here = natural / 8 == row;
                // Zigzag position 2 is natural index 8, row 1 column 0: in part (group 0, row 1)
                // bytes 4 and 5 select source bytes 0 and 1, and in group 0's other parts they are
                // -128.
                p.bytes[std::size_t(2 * e)] = here ? std::int8_t(2 * (natural % 8)) : std::int8_t(-128);
                p.bytes[std::size_t(2 * e + 1)] = here ? std::int8_t(2 * (natural % 8) + 1) : std::int8_t(-128);
                used = used || here;
            }
            // Rows that give a group nothing are dropped, which shortens the shuffle loop.
            if (used) s.parts[std::size_t(s.count++)] = p;
        }
    return s;
}

constexpr ShuffleParts shuffle_parts = make_shuffle_parts();

__attribute__((target("avx2"))) void quantise_blocks_avx2(const double* coefficients, const double* table, std::size_t blocks,
                                                          std::int16_t* zigzag, std::uint64_t* nonzero) {
    __m256d divisors[16];
    for (int i = 0; i < 16; ++i) divisors[i] = _mm256_loadu_pd(table + 4 * i);
    for (std::size_t b = 0; b < blocks; ++b) {
        const double* f = coefficients + b * 64;
        __m128i rows[8];
        for (int r = 0; r < 8; ++r) {
            // The quotient is IEEE division, as the plain code's; the rounded
            // values are whole numbers far inside int16, converted exactly.
            const __m128i left =
                _mm256_cvtpd_epi32(round_away_avx2(_mm256_div_pd(_mm256_loadu_pd(f + 8 * r), divisors[2 * r])));
            const __m128i right =
                _mm256_cvtpd_epi32(round_away_avx2(_mm256_div_pd(_mm256_loadu_pd(f + 8 * r + 4), divisors[2 * r + 1])));
            // The 128-bit pack puts left in the low half, so columns 0..7 stay in order.
            rows[r] = _mm_packs_epi32(left, right);
        }
        __m128i groups[8];
        for (int g = 0; g < 8; ++g) groups[g] = _mm_setzero_si128();
#pragma GCC unroll 64
        for (int i = 0; i < shuffle_parts.count; ++i) {
            const ShufflePart& p = shuffle_parts.parts[std::size_t(i)];
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.bytes.data()));
            // Each 16-bit place is filled by exactly one part and is zero in the others, so the OR
            // merges them in any order.
            groups[p.group] = _mm_or_si128(groups[p.group], _mm_shuffle_epi8(rows[p.row], bytes));
        }
        std::int16_t* out = zigzag + b * 64;
        std::uint64_t mask = 0;
        const __m128i zero = _mm_setzero_si128();
        for (int g = 0; g < 8; g += 2) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * g), groups[g]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * g + 8), groups[g + 1]);
            // Equal lanes are -1 and stay 0xFF when packed, giving one movemask bit per zero
            // value. The complement marks the non-zero ones, and the 0xFFFF drops the upper bits
            // it also sets; g = 2 lands at bits 16..31.
            const __m128i zeros = _mm_packs_epi16(_mm_cmpeq_epi16(groups[g], zero), _mm_cmpeq_epi16(groups[g + 1], zero));
            mask |= std::uint64_t(~std::uint32_t(_mm_movemask_epi8(zeros)) & 0xFFFFu) << (8 * g);
        }
        nonzero[b] = mask;
    }
}

}  // namespace

const Kernels avx2_kernels{quantise_blocks_avx2};

}  // namespace jpeg_quantise_detail
