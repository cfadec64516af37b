#include "motion_step_kernels.h"

#include "motion_step.h"

#include <immintrin.h>

namespace motion_detail {

namespace {

// 128 + clip(a - b): with both moved to signed bytes by flipping the top bit,
// the saturating signed subtraction clips exactly, and flipping the top bit
// again adds 128.
__attribute__((target("avx2"))) void masked_row_avx2(const std::uint8_t* earlier, const std::uint8_t* later,
                                                     std::size_t count, std::uint8_t mask_value,
                                                     std::uint8_t* picture, std::uint8_t* difference) {
    const __m256i top = _mm256_set1_epi8(char(0x80)), mask = _mm256_set1_epi8(char(mask_value));
    std::size_t x = 0;
    for (; x + 32 <= count; x += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(earlier + x));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(later + x));
        const __m256i d = _mm256_xor_si256(_mm256_subs_epi8(_mm256_xor_si256(a, top), _mm256_xor_si256(b, top)), top);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(picture + x), _mm256_and_si256(a, mask));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(difference + x), _mm256_and_si256(d, mask));
    }
    for (; x < count; ++x) {
        picture[x] = std::uint8_t(earlier[x] & mask_value);
        difference[x] = std::uint8_t(difference_grey(earlier[x], later[x]) & mask_value);
    }
}

}  // namespace

const Kernels avx2_kernels{masked_row_avx2};

}  // namespace motion_detail
