#include "block_dct_kernels.h"
#include "round_avx2.h"

#include <immintrin.h>

#include <algorithm>

namespace block_dct_detail {

namespace {

// out[i][j..j+3] = sum over k ascending of left[i][k] right[k][j..j+3], each
// product formed as the plain code forms it (a product is commutative).
template <int N>
__attribute__((target("avx2"))) inline void multiply_avx2(const double* left, const double* right, double* out) {
    for (int i = 0; i < N; ++i) {
        __m256d sums[N / 4];
        for (int j = 0; j < N / 4; ++j) sums[j] = _mm256_setzero_pd();
        for (int k = 0; k < N; ++k) {
            const __m256d a = _mm256_broadcast_sd(left + i * N + k);
            for (int j = 0; j < N / 4; ++j)
                sums[j] = _mm256_add_pd(sums[j], _mm256_mul_pd(_mm256_loadu_pd(right + k * N + 4 * j), a));
        }
        for (int j = 0; j < N / 4; ++j) _mm256_storeu_pd(out + i * N + 4 * j, sums[j]);
    }
}

template <int N>
__attribute__((target("avx2"))) void code_block_n_avx2(const BlockTables& t, const std::uint8_t* pixels, double* quantised,
                                                        std::uint8_t* decoded, double* work) {
    double* first = work;
    double* second = work + N * N;
    // f = p - 128, exactly, as doubles.
    for (int i = 0; i < N * N; i += 4) {
        std::int32_t word;
        __builtin_memcpy(&word, pixels + i, 4);
        const __m128i bytes = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(word));
        _mm256_storeu_pd(first + i, _mm256_sub_pd(_mm256_cvtepi32_pd(bytes), _mm256_set1_pd(128.0)));
    }
    // Rows: t[y][u] = sum over x of f[y][x] c(u, x) = f times the transpose.
    multiply_avx2<N>(first, t.transposed, second);
    // Columns: F[v][u] = sum over y of c(v, y) t[y][u].
    multiply_avx2<N>(t.basis, second, first);
    // Quantise the kept positions, restore them, zero the rest.
    // The step is a power of two: F / step and F times 1 / step are the same
    // double (both exact scalings at these magnitudes), and a product is cheaper.
    const __m256d step = _mm256_set1_pd(t.step), reciprocal = _mm256_set1_pd(1.0 / t.step);
    for (int i = 0; i < N * N; i += 4) {
        const __m256d kept = _mm256_castsi256_pd(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.kept + i)));
        const __m256d q = _mm256_and_pd(kept, round_away_avx2(_mm256_mul_pd(_mm256_loadu_pd(first + i), reciprocal)));
        _mm256_storeu_pd(quantised + i, q);
        _mm256_storeu_pd(first + i, _mm256_and_pd(kept, _mm256_mul_pd(q, step)));
    }
    // Rows: s[v][x] = sum over u of F'[v][u] c(u, x).
    multiply_avx2<N>(first, t.basis, second);
    // Columns: r[y][x] = sum over v of c(v, y) s[v][x] = the transpose times s.
    multiply_avx2<N>(t.transposed, second, first);
    for (int i = 0; i < N * N; i += 4) {
        __m256d r = round_away_avx2(_mm256_add_pd(_mm256_loadu_pd(first + i), _mm256_set1_pd(128.0)));
        r = _mm256_min_pd(_mm256_max_pd(r, _mm256_setzero_pd()), _mm256_set1_pd(255.0));
        const __m128i words = _mm256_cvtpd_epi32(r);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(words, words), _mm_setzero_si128());
        const std::int32_t packed = _mm_cvtsi128_si32(bytes);
        __builtin_memcpy(decoded + i, &packed, 4);
    }
}

template <int N>
__attribute__((target("avx2"))) void forward_n_avx2(const BlockTables& t, const std::uint8_t* pixels, double* out, double* work) {
    for (int i = 0; i < N * N; i += 4) {
        std::int32_t word;
        __builtin_memcpy(&word, pixels + i, 4);
        const __m128i bytes = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(word));
        _mm256_storeu_pd(work + i, _mm256_sub_pd(_mm256_cvtepi32_pd(bytes), _mm256_set1_pd(128.0)));
    }
    multiply_avx2<N>(work, t.transposed, work + N * N);
    multiply_avx2<N>(t.basis, work + N * N, out);
}

// clamp8(round(r + 128)) of eight sums, as bytes. Limiting to 0..255 before
// rounding gives the same pixel (round is monotone and keeps 0 and 255), and
// on a value of 0 or more, round is floor plus 1 where the fraction is 0.5 or
// more (the fraction is exact).
__attribute__((target("avx2"))) inline __m128i pixels_avx2(const double* sums) {
    __m128i words[2];
    for (int h = 0; h < 2; ++h) {
        const __m256d v = _mm256_min_pd(_mm256_max_pd(_mm256_add_pd(_mm256_loadu_pd(sums + 4 * h), _mm256_set1_pd(128.0)),
                                                      _mm256_setzero_pd()),
                                        _mm256_set1_pd(255.0));
        const __m256d whole = _mm256_floor_pd(v);
        const __m256d up = _mm256_cmp_pd(_mm256_sub_pd(v, whole), _mm256_set1_pd(0.5), _CMP_GE_OQ);
        words[h] = _mm256_cvtpd_epi32(_mm256_add_pd(whole, _mm256_and_pd(up, _mm256_set1_pd(1.0))));
    }
    const __m128i halves = _mm_packs_epi32(words[0], words[1]);
    return _mm_packus_epi16(halves, halves);
}

// The inverse over the rows of F' that are not all zero (`rows`, ascending)
// and its first `columns` columns, into s and then `out`.
template <int N>
__attribute__((target("avx2"))) void inverse_sparse_avx2(const BlockTables& t, const double* in, const int* rows, int count,
                                                          int columns, double* s, double* out) {
    // Rows: s[v][x] = sum over u of F'[v][u] c(u, x), for the rows that are not zero.
    for (int r = 0; r < count; ++r) {
        const int v = rows[r];
        __m256d sums[N / 4];
        for (int j = 0; j < N / 4; ++j) sums[j] = _mm256_setzero_pd();
        for (int u = 0; u < columns; ++u) {
            const __m256d a = _mm256_broadcast_sd(in + v * N + u);
            for (int j = 0; j < N / 4; ++j)
                sums[j] = _mm256_add_pd(sums[j], _mm256_mul_pd(_mm256_loadu_pd(t.basis + u * N + 4 * j), a));
        }
        for (int j = 0; j < N / 4; ++j) _mm256_storeu_pd(s + v * N + 4 * j, sums[j]);
    }
    // Columns: r[y][x] = sum over those v of c(v, y) s[v][x].
    for (int y = 0; y < N; ++y) {
        __m256d sums[N / 4];
        for (int j = 0; j < N / 4; ++j) sums[j] = _mm256_setzero_pd();
        for (int r = 0; r < count; ++r) {
            const int v = rows[r];
            const __m256d a = _mm256_broadcast_sd(t.transposed + y * N + v);
            for (int j = 0; j < N / 4; ++j)
                sums[j] = _mm256_add_pd(sums[j], _mm256_mul_pd(_mm256_loadu_pd(s + v * N + 4 * j), a));
        }
        for (int j = 0; j < N / 4; ++j) _mm256_storeu_pd(out + y * N + 4 * j, sums[j]);
    }
}

// The inverse leaves out what cannot change a sum: a row v of F' that is
// all zero gives a row of s that is all zero, and the coefficients after a
// block's last non-zero column are zero; a product with zero added to a sum
// leaves it as it was (or turns one zero into the other, which the final
// + 128 cannot tell apart), so the bits are those of the full sums.
template <int N>
__attribute__((target("avx2"))) void inverse_n_avx2(const BlockTables& t, const double* in, std::uint8_t* pixels, double* work) {
    int rows[N], count = 0, columns = 0;
    for (int v = 0; v < N; ++v) {
        unsigned nonzero = 0;
        for (int j = 0; j < N / 4; ++j)
            nonzero |= unsigned(_mm256_movemask_pd(_mm256_cmp_pd(_mm256_loadu_pd(in + v * N + 4 * j), _mm256_setzero_pd(), _CMP_NEQ_OQ)))
                       << (4 * j);
        if (nonzero == 0) continue;
        rows[count++] = v;
        columns = std::max(columns, 32 - __builtin_clz(nonzero));
    }
    double* s = work + N * N;
    if (count == N && columns == N) {
        multiply_avx2<N>(in, t.basis, s);
        multiply_avx2<N>(t.transposed, s, work);
    } else {
        inverse_sparse_avx2<N>(t, in, rows, count, columns, s, work);
    }
    for (int i = 0; i < N * N; i += 8) _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels + i), pixels_avx2(work + i));
}

__attribute__((target("avx2"))) void forward_blocks_avx2(const BlockTables& t, const std::uint8_t* pixels, double* out,
                                                          std::size_t blocks, double* work) {
    const std::size_t area = std::size_t(t.n) * std::size_t(t.n);
    for (std::size_t b = 0; b < blocks; ++b) {
        if (t.n == 4) forward_n_avx2<4>(t, pixels + b * area, out + b * area, work);
        else if (t.n == 8) forward_n_avx2<8>(t, pixels + b * area, out + b * area, work);
        else forward_n_avx2<16>(t, pixels + b * area, out + b * area, work);
    }
}

__attribute__((target("avx2"))) void inverse_blocks_avx2(const BlockTables& t, const double* in, std::uint8_t* pixels,
                                                          std::size_t blocks, double* work) {
    const std::size_t area = std::size_t(t.n) * std::size_t(t.n);
    for (std::size_t b = 0; b < blocks; ++b) {
        if (t.n == 4) inverse_n_avx2<4>(t, in + b * area, pixels + b * area, work);
        else if (t.n == 8) inverse_n_avx2<8>(t, in + b * area, pixels + b * area, work);
        else inverse_n_avx2<16>(t, in + b * area, pixels + b * area, work);
    }
}

__attribute__((target("avx2"))) void code_block_avx2(const BlockTables& tables, const std::uint8_t* pixels, double* quantised,
                                                      std::uint8_t* decoded, double* work) {
    switch (tables.n) {
        case 4: return code_block_n_avx2<4>(tables, pixels, quantised, decoded, work);
        case 8: return code_block_n_avx2<8>(tables, pixels, quantised, decoded, work);
        default: return code_block_n_avx2<16>(tables, pixels, quantised, decoded, work);
    }
}

}  // namespace

const Kernels avx2_kernels{code_block_avx2, forward_blocks_avx2, inverse_blocks_avx2};

}  // namespace block_dct_detail
