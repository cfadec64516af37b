// The PCM coder's kernel: its plain loop (pcm_code.cpp) and its AVX2 twin
// (pcm_avx2.cpp), one table each, chosen once for the processor.
#pragma once

#include <cstdint>

namespace pcm_detail {

// The dither noise of a draw as the kernels compute it: trunc(draw * u - t)
// in double, or in float where that was found to give the same noise for
// every draw (`single`, which the plain loop has no use for), and
// `last_noise` for draw 32767. The double formula must give every other
// draw's noise exactly.
struct DitherNoise {
    double u, t;
    float u_single, t_single;
    int last_noise;
    bool single;
};

struct Kernels {
    // Dithers, quantises (x & mask | half) and undithers `count` pixels
    // whose draws are the next `count` of the generator at `state`, which is
    // left after them.
    void (*dither)(std::uint8_t* pixels, std::int32_t count, std::uint32_t& state, const DitherNoise& noise, int mask,
                   int half);
};

extern const Kernels plain_kernels;
extern const Kernels avx2_kernels;  // taken only where kernels() chooses it

// The processor's fastest kernels, the plain ones where the plain path is forced.
const Kernels& kernels();

}  // namespace pcm_detail
