// The motion step's AVX2 kernel (motion_step_avx2.cpp); motion_step.cpp holds
// its plain twin.
#pragma once

#include <cstddef>
#include <cstdint>

namespace motion_detail {

// picture = earlier & mask and difference = (128 + clip(earlier - later)) &
// mask for `count` pixels, as the table v -> v & mask gives them.
void masked_row_avx2(const std::uint8_t* earlier, const std::uint8_t* later, std::size_t count,
                     std::uint8_t mask_value, std::uint8_t* picture, std::uint8_t* difference);

}  // namespace motion_detail
