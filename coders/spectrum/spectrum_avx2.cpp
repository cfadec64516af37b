#include "spectrum_kernels.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace spectrum_detail {

namespace {

// One butterfly on a pair of elements held in registers, eight lanes of
// each: t = w v, v = u - t, u = u + t.
struct Half {
    __m256 re, im;
};

__attribute__((target("avx2"))) inline Half load_half(const float* at) {
    return {_mm256_load_ps(at), _mm256_load_ps(at + lanes)};
}

__attribute__((target("avx2"))) inline void store_half(float* at, const Half& e) {
    _mm256_store_ps(at, e.re);
    _mm256_store_ps(at + lanes, e.im);
}

__attribute__((target("avx2"))) inline void butterfly(Half& u, Half& v, const Twiddle& w) {
    const __m256 wr = _mm256_set1_ps(w.re), wi = _mm256_set1_ps(w.im);
    const __m256 tr = _mm256_sub_ps(_mm256_mul_ps(wr, v.re), _mm256_mul_ps(wi, v.im));
    const __m256 ti = _mm256_add_ps(_mm256_mul_ps(wr, v.im), _mm256_mul_ps(wi, v.re));
    v.re = _mm256_sub_ps(u.re, tr);
    v.im = _mm256_sub_ps(u.im, ti);
    u.re = _mm256_add_ps(u.re, tr);
    u.im = _mm256_add_ps(u.im, ti);
}

// The 8 x 8 transpose of eight vectors.
__attribute__((target("avx2"))) inline void transpose8(__m256 (&v)[8]) {
    const __m256 t0 = _mm256_unpacklo_ps(v[0], v[1]), t1 = _mm256_unpackhi_ps(v[0], v[1]);
    const __m256 t2 = _mm256_unpacklo_ps(v[2], v[3]), t3 = _mm256_unpackhi_ps(v[2], v[3]);
    const __m256 t4 = _mm256_unpacklo_ps(v[4], v[5]), t5 = _mm256_unpackhi_ps(v[4], v[5]);
    const __m256 t6 = _mm256_unpacklo_ps(v[6], v[7]), t7 = _mm256_unpackhi_ps(v[6], v[7]);
    const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44), u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
    const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44), u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
    v[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
    v[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
    v[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
    v[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
    v[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
    v[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
    v[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
    v[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

// The stages s_first, 2 s_first, ... size / 2 on the elements [first,
// first + size), two at a time: stage s and stage 2s on the four elements
// B + k, B + k + s, B + k + 2s, B + k + 3s held in registers (eight of the
// sixteen lanes at a time), which are exactly the butterflies of both
// stages, each done once. A last single stage when the count is odd.
__attribute__((target("avx2"))) void stages_of_block(float* buffer, int first, int size, int s_first,
                                                     const Twiddle* table) {
    auto at = [buffer](int e, int half) { return buffer + std::size_t(e) * element_floats + 8 * half; };
    int s = s_first;
    for (; 2 * s < size; s *= 4) {
        const Twiddle* w1 = table + (s - 1);
        const Twiddle* w2 = table + (2 * s - 1);
        for (int block = first; block < first + size; block += 4 * s)
            for (int k = 0; k < s; ++k)
                for (int half = 0; half < 2; ++half) {
                    Half a = load_half(at(block + k, half)), b = load_half(at(block + k + s, half));
                    Half c = load_half(at(block + k + 2 * s, half)), d = load_half(at(block + k + 3 * s, half));
                    butterfly(a, b, w1[k]);
                    butterfly(c, d, w1[k]);
                    butterfly(a, c, w2[k]);
                    butterfly(b, d, w2[k + s]);
                    store_half(at(block + k, half), a);
                    store_half(at(block + k + s, half), b);
                    store_half(at(block + k + 2 * s, half), c);
                    store_half(at(block + k + 3 * s, half), d);
                }
    }
    if (s < size) {
        const Twiddle* w = table + (s - 1);
        for (int k = 0; k < s; ++k)
            for (int half = 0; half < 2; ++half) {
                Half a = load_half(at(first + k, half)), b = load_half(at(first + k + s, half));
                butterfly(a, b, w[k]);
                store_half(at(first + k, half), a);
                store_half(at(first + k + s, half), b);
            }
    }
}

// The stages of span below 2s only combine elements within blocks of 2s, so
// they are done block by block while a block stays in the caches: first
// blocks of 64 elements (8 KiB, the first level), then of 1024 (128 KiB, the
// second), then the whole buffer for the spans above; a long line goes
// through the far caches three times rather than once a pair of stages. The
// butterflies and their operands are those of fft_1d in any of these orders.
__attribute__((target("avx2"))) void stages_avx2(float* buffer, int n, const Twiddle* table) {
    int done = 1;  // the stages of span below `done` are done
    for (int block : {64, 1024, n}) {
        block = std::min(block, n);
        if (block <= done) continue;
        for (int first = 0; first < n; first += block) stages_of_block(buffer, first, block, done, table);
        done = block;
    }
}

// For columns the sixteen lanes of an element lie side by side in the plane;
// for rows they lie in sixteen rows, one below the other, and every eight
// elements take two 8 x 8 transposes, one for each half of the lanes.
__attribute__((target("avx2"))) void rows_in_avx2(const float* plane, int n, int i, const int* reversed, float* buffer) {
    for (int e0 = 0; e0 < n; e0 += 8)
        for (int half = 0; half < 2; ++half) {
            __m256 v[8];
            for (int l = 0; l < 8; ++l) v[l] = _mm256_loadu_ps(plane + std::size_t(i + 8 * half + l) * n + e0);
            transpose8(v);
            for (int e = 0; e < 8; ++e)
                _mm256_store_ps(buffer + std::size_t(reversed[e0 + e]) * element_floats + 8 * half, v[e]);
        }
}

__attribute__((target("avx2"))) void rows_out_avx2(const float* buffer, int n, int i, float* plane) {
    for (int e0 = 0; e0 < n; e0 += 8)
        for (int half = 0; half < 2; ++half) {
            __m256 v[8];
            for (int e = 0; e < 8; ++e) v[e] = _mm256_load_ps(buffer + std::size_t(e0 + e) * element_floats + 8 * half);
            transpose8(v);
            for (int l = 0; l < 8; ++l) _mm256_storeu_ps(plane + std::size_t(i + 8 * half + l) * n + e0, v[l]);
        }
}

// Element e of the sixteen columns is a whole cache line of the plane's row e.
__attribute__((target("avx2"))) void columns_in_avx2(const float* plane, int n, int j, const int* reversed,
                                                     float* buffer) {
    for (int e = 0; e < n; ++e) {
        float* to = buffer + std::size_t(reversed[e]) * element_floats;
        const float* from = plane + std::size_t(e) * n + j;
        _mm256_store_ps(to, _mm256_loadu_ps(from));
        _mm256_store_ps(to + 8, _mm256_loadu_ps(from + 8));
    }
}

__attribute__((target("avx2"))) void columns_out_avx2(const float* buffer, int n, int j, float* plane) {
    for (int e = 0; e < n; ++e) {
        const float* from = buffer + std::size_t(e) * element_floats;
        float* to = plane + std::size_t(e) * n + j;
        _mm256_storeu_ps(to, _mm256_load_ps(from));
        _mm256_storeu_ps(to + 8, _mm256_load_ps(from + 8));
    }
}

__attribute__((target("avx2"))) void pixel_columns_in_avx2(const std::uint8_t* square, int stride, int n, int j,
                                                           const int* reversed, float* buffer) {
    for (int e = 0; e < n; ++e) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(square + std::size_t(e) * stride + j));
        float* to = buffer + std::size_t(reversed[e]) * element_floats;
        _mm256_store_ps(to, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes)));
        _mm256_store_ps(to + 8, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(bytes, 8))));
    }
}

__attribute__((target("avx2"))) int magnitudes_avx2(const float* re, const float* im, int count, int n,
                                                    std::uint8_t* out) {
    // n is a power of two, so dividing by it and multiplying by 1/n are the
    // same exact scaling.
    const __m256d scale = _mm256_set1_pd(1.0 / double(n));
    const __m128 top = _mm_set1_ps(255.0f);
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m256d r = _mm256_cvtps_pd(_mm_loadu_ps(re + k)), i = _mm256_cvtps_pd(_mm_loadu_ps(im + k));
        const __m256d root = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(r, r), _mm256_mul_pd(i, i)));
        const __m128 m = _mm256_cvtpd_ps(_mm256_mul_pd(root, scale));
        const __m128 grey = _mm_blendv_ps(m, top, _mm_cmpgt_ps(m, top));
        const __m128i whole = _mm_cvttps_epi32(grey);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(whole, whole), whole);
        const std::int32_t four = _mm_cvtsi128_si32(bytes);
        std::memcpy(out + k, &four, 4);
    }
    return k;
}

// Four greys at a time, the last few by the plain loop.
void magnitudes_blocks_avx2(const float* re, const float* im, int count, int n, std::uint8_t* out) {
    const int done = magnitudes_avx2(re, im, count, n, out);
    plain_kernels.magnitudes(re + done, im + done, count - done, n, out + done);
}

}  // namespace

const Kernels avx2_kernels{stages_avx2,      rows_in_avx2,          rows_out_avx2,         columns_in_avx2,
                           columns_out_avx2, pixel_columns_in_avx2, magnitudes_blocks_avx2};

}  // namespace spectrum_detail
