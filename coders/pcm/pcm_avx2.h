// The PCM coder's AVX2 kernel (pcm_avx2.cpp); pcm_code.cpp holds its plain twin.
#pragma once

#include <cstdint>

namespace pcm_detail {

// The dither noise of a draw as the kernel computes it: trunc(draw * u - t)
// in double, or in float where that was found to give the same noise for
// every draw, and `last_noise` for draw 32767.
struct DitherNoise {
    double u, t;
    float u_single, t_single;
    int last_noise;
    bool single;
};

// Dithers, quantises (x & mask | half) and undithers `count` pixels whose
// draws are the next `count` of the generator at `state`, which is left after
// them: pixel for pixel what the plain loop does.
void dither_avx2(std::uint8_t* pixels, std::int32_t count, std::uint32_t& state, const DitherNoise& noise, int mask,
                 int half);

}  // namespace pcm_detail
