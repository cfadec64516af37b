// The motion step's kernel: its plain loop (motion_step.cpp) and its AVX2
// twin (motion_step_avx2.cpp), one table each, chosen once for the processor.
#pragma once

#include <cstddef>
#include <cstdint>

namespace motion_detail {

struct Kernels {
    // picture = earlier & mask and difference = (128 + clip(earlier -
    // later)) & mask for `count` pixels: a grey table of the form v -> v &
    // mask (the identity and the 128-grey display both are) on the frame and
    // its difference from the next.
    void (*masked_row)(const std::uint8_t* earlier, const std::uint8_t* later, std::size_t count,
                       std::uint8_t mask_value, std::uint8_t* picture, std::uint8_t* difference);
};

extern const Kernels plain_kernels;
extern const Kernels avx2_kernels;  // taken only where kernels() chooses it

// The processor's fastest kernels, the plain ones where the plain path is forced.
const Kernels& kernels();

}  // namespace motion_detail
