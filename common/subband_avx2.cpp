// The subband coder's inner loops four doubles or eight int32 at a time;
// each lane does the plain loop's operations (a multiply and an add, never
// fused; an arithmetic shift), and the tail the plain loop itself.
#include <immintrin.h>

#include "subband_kernels.h"

namespace subband_detail {

namespace {

__attribute__((target("avx2"))) void add_97(double* t, const double* a, const double* b, std::size_t count, double c) {
    const __m256d cc = _mm256_set1_pd(c);
    std::size_t j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m256d sum = _mm256_add_pd(_mm256_loadu_pd(a + j), _mm256_loadu_pd(b + j));
        _mm256_storeu_pd(t + j, _mm256_add_pd(_mm256_loadu_pd(t + j), _mm256_mul_pd(cc, sum)));
    }
    plain_kernels.add_97(t + j, a + j, b + j, count - j, c);
}

__attribute__((target("avx2"))) void subtract_97(double* t, const double* a, const double* b, std::size_t count,
                                                 double c) {
    const __m256d cc = _mm256_set1_pd(c);
    std::size_t j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m256d sum = _mm256_add_pd(_mm256_loadu_pd(a + j), _mm256_loadu_pd(b + j));
        _mm256_storeu_pd(t + j, _mm256_sub_pd(_mm256_loadu_pd(t + j), _mm256_mul_pd(cc, sum)));
    }
    plain_kernels.subtract_97(t + j, a + j, b + j, count - j, c);
}

__attribute__((target("avx2"))) void scale_97(double* t, std::size_t count, double f) {
    const __m256d ff = _mm256_set1_pd(f);
    std::size_t j = 0;
    for (; j + 4 <= count; j += 4) _mm256_storeu_pd(t + j, _mm256_mul_pd(_mm256_loadu_pd(t + j), ff));
    plain_kernels.scale_97(t + j, count - j, f);
}

__attribute__((target("avx2"))) inline __m256i load(const std::int32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
__attribute__((target("avx2"))) inline void store(std::int32_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

__attribute__((target("avx2"))) void predict_53(std::int32_t* t, const std::int32_t* a, const std::int32_t* b,
                                                std::size_t count) {
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8)
        store(t + j, _mm256_sub_epi32(load(t + j), _mm256_srai_epi32(_mm256_add_epi32(load(a + j), load(b + j)), 1)));
    plain_kernels.predict_53(t + j, a + j, b + j, count - j);
}

__attribute__((target("avx2"))) void unpredict_53(std::int32_t* t, const std::int32_t* a, const std::int32_t* b,
                                                  std::size_t count) {
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8)
        store(t + j, _mm256_add_epi32(load(t + j), _mm256_srai_epi32(_mm256_add_epi32(load(a + j), load(b + j)), 1)));
    plain_kernels.unpredict_53(t + j, a + j, b + j, count - j);
}

__attribute__((target("avx2"))) inline __m256i update_term(const std::int32_t* a, const std::int32_t* b) {
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(load(a), load(b)), _mm256_set1_epi32(2)), 2);
}

__attribute__((target("avx2"))) void update_53(std::int32_t* t, const std::int32_t* a, const std::int32_t* b,
                                               std::size_t count) {
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8) store(t + j, _mm256_add_epi32(load(t + j), update_term(a + j, b + j)));
    plain_kernels.update_53(t + j, a + j, b + j, count - j);
}

__attribute__((target("avx2"))) void unupdate_53(std::int32_t* t, const std::int32_t* a, const std::int32_t* b,
                                                 std::size_t count) {
    std::size_t j = 0;
    for (; j + 8 <= count; j += 8) store(t + j, _mm256_sub_epi32(load(t + j), update_term(a + j, b + j)));
    plain_kernels.unupdate_53(t + j, a + j, b + j, count - j);
}

}  // namespace

const Kernels avx2_kernels{add_97, subtract_97, scale_97, predict_53, unpredict_53, update_53, unupdate_53};

}  // namespace subband_detail
