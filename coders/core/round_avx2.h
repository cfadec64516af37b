// Rounding shared by the AVX2 kernels; included by *_avx2.cpp files only,
// whose callers run them behind the processor switch.
#pragma once

#include <immintrin.h>

// round(v), halves away from zero, as C's round: |v| - floor(|v|) is exact.
__attribute__((target("avx2"))) inline __m256d round_away_avx2(__m256d v) {
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d magnitude = _mm256_andnot_pd(sign, v);
    const __m256d whole = _mm256_floor_pd(magnitude);
    const __m256d up = _mm256_cmp_pd(_mm256_sub_pd(magnitude, whole), _mm256_set1_pd(0.5), _CMP_GE_OQ);
    const __m256d rounded = _mm256_add_pd(whole, _mm256_and_pd(up, _mm256_set1_pd(1.0)));
    return _mm256_or_pd(rounded, _mm256_and_pd(sign, v));
}
