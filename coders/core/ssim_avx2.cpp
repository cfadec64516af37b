// The SSIM's kernels four doubles at a time, each lane doing the plain
// loop's operations in its order (a multiply and an add, never fused); the
// last few columns go through the plain loops themselves. Down the columns
// the sums and products of bytes are formed in int32, eight columns at a
// time, as the plain loop forms them: the additions of doubles, which limit
// these kernels, are then only those of the weighted terms.
#include <immintrin.h>

#include "ssim_kernels.h"

namespace ssim_detail {

namespace {

// Eight bytes as int32.
__attribute__((target("avx2"))) inline __m256i load_eight(const std::uint8_t* p) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// acc[0..1] += g * (the eight int32 of v as doubles), low four then high four.
__attribute__((target("avx2"))) inline void add_weighted(__m256d* acc, __m256d g, __m256i v) {
    acc[0] = _mm256_add_pd(acc[0], _mm256_mul_pd(g, _mm256_cvtepi32_pd(_mm256_castsi256_si128(v))));
    acc[1] = _mm256_add_pd(acc[1], _mm256_mul_pd(g, _mm256_cvtepi32_pd(_mm256_extracti128_si256(v, 1))));
}

// acc[0..1] = g * the same.
__attribute__((target("avx2"))) inline void set_weighted(__m256d* acc, __m256d g, __m256i v) {
    acc[0] = _mm256_mul_pd(g, _mm256_cvtepi32_pd(_mm256_castsi256_si128(v)));
    acc[1] = _mm256_mul_pd(g, _mm256_cvtepi32_pd(_mm256_extracti128_si256(v, 1)));
}

__attribute__((target("avx2"))) void filter_columns(const std::uint8_t* x, const std::uint8_t* y, std::size_t stride,
                                                    std::size_t count, const Taps& taps, double* out,
                                                    std::size_t out_stride) {
    __m256d g[radius + 1];
    for (int k = 0; k <= radius; ++k) g[k] = _mm256_set1_pd(taps.g[k]);
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8) {
        __m256d s[quantities][2];
        const __m256i cx = load_eight(x + j), cy = load_eight(y + j);
        set_weighted(s[0], g[0], cx);
        set_weighted(s[1], g[0], cy);
        set_weighted(s[2], g[0], _mm256_mullo_epi32(cx, cx));
        set_weighted(s[3], g[0], _mm256_mullo_epi32(cy, cy));
        set_weighted(s[4], g[0], _mm256_mullo_epi32(cx, cy));
        for (int k = 1; k <= radius; ++k) {
            const std::ptrdiff_t off = std::ptrdiff_t(k) * std::ptrdiff_t(stride);
            const __m256i ax = load_eight(x + j - off), bx = load_eight(x + j + off);
            const __m256i ay = load_eight(y + j - off), by = load_eight(y + j + off);
            add_weighted(s[0], g[k], _mm256_add_epi32(ax, bx));
            add_weighted(s[1], g[k], _mm256_add_epi32(ay, by));
            add_weighted(s[2], g[k], _mm256_add_epi32(_mm256_mullo_epi32(ax, ax), _mm256_mullo_epi32(bx, bx)));
            add_weighted(s[3], g[k], _mm256_add_epi32(_mm256_mullo_epi32(ay, ay), _mm256_mullo_epi32(by, by)));
            add_weighted(s[4], g[k], _mm256_add_epi32(_mm256_mullo_epi32(ax, ay), _mm256_mullo_epi32(bx, by)));
        }
        for (int q = 0; q < quantities; ++q) {
            _mm256_storeu_pd(out + std::size_t(q) * out_stride + j, s[q][0]);
            _mm256_storeu_pd(out + std::size_t(q) * out_stride + j + 4, s[q][1]);
        }
    }
    plain_kernels.filter_columns(x + j, y + j, stride, count - j, taps, out + j, out_stride);
}

__attribute__((target("avx2"))) void filter_row(const double* in, std::size_t in_stride, std::size_t count,
                                                const Taps& taps, double* out, std::size_t out_stride) {
    __m256d g[radius + 1];
    for (int k = 0; k <= radius; ++k) g[k] = _mm256_set1_pd(taps.g[k]);
    std::size_t j = 0;
    for (; j + 4 <= count; j += 4)
        for (int q = 0; q < quantities; ++q) {
            const double* v = in + std::size_t(q) * in_stride + radius + j;
            __m256d s = _mm256_mul_pd(g[0], _mm256_loadu_pd(v));
            for (int k = 1; k <= radius; ++k)
                s = _mm256_add_pd(s, _mm256_mul_pd(g[k], _mm256_add_pd(_mm256_loadu_pd(v - k), _mm256_loadu_pd(v + k))));
            _mm256_storeu_pd(out + std::size_t(q) * out_stride + j, s);
        }
    plain_kernels.filter_row(in + j, in_stride, count - j, taps, out + j, out_stride);
}

__attribute__((target("avx2"))) double sum_map(const double* f, std::size_t stride, std::size_t count) {
    const __m256d two = _mm256_set1_pd(2.0), k1 = _mm256_set1_pd(c1), k2 = _mm256_set1_pd(c2);
    __m256d lanes = _mm256_setzero_pd();
    std::size_t j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m256d mx = _mm256_loadu_pd(f + j), my = _mm256_loadu_pd(f + stride + j);
        const __m256d mxx = _mm256_loadu_pd(f + 2 * stride + j), myy = _mm256_loadu_pd(f + 3 * stride + j);
        const __m256d mxy = _mm256_loadu_pd(f + 4 * stride + j);
        const __m256d xx = _mm256_mul_pd(mx, mx), yy = _mm256_mul_pd(my, my), xy = _mm256_mul_pd(mx, my);
        const __m256d vx = _mm256_sub_pd(mxx, xx), vy = _mm256_sub_pd(myy, yy), vxy = _mm256_sub_pd(mxy, xy);
        const __m256d a1 = _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(two, mx), my), k1);
        const __m256d a2 = _mm256_add_pd(_mm256_mul_pd(two, vxy), k2);
        const __m256d b1 = _mm256_add_pd(_mm256_add_pd(xx, yy), k1);
        const __m256d b2 = _mm256_add_pd(_mm256_add_pd(vx, vy), k2);
        lanes = _mm256_add_pd(lanes, _mm256_div_pd(_mm256_mul_pd(a1, a2), _mm256_mul_pd(b1, b2)));
    }
    double sums[4];
    _mm256_storeu_pd(sums, lanes);
    add_map_values(sums, f + j, stride, count - j);
    return combined_lanes(sums);
}

}  // namespace

const Kernels avx2_kernels{filter_columns, filter_row, sum_map};

}  // namespace ssim_detail
