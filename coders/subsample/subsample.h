// Subsampling with an optional prefilter: the image low-pass filtered with
// the windowed prefilter (n taps, cut-off 1/(2c)), one sample kept out of
// every block of c x c pixels, and each kept sample repeated over its block.
//
// The filter is separable and evaluated only on the kept lattice: a
// horizontal pass on the kept columns of every row, then a vertical pass on
// the kept rows of the kept columns, each output computed from the previous
// pass's values only, outside the image counting as black:
//   v = h[half] x(p) + 0.5 + sum over i = 0..half-1 of h[i] (x(p + half - i) + x(p - half + i))
// accumulated from the centre term and the 0.5 outward pair by pair
// (outermost first), each pair added as integers; v is clamped to 0..255 and
// its fraction dropped. Blocks that the image's edge cuts short are filled
// with their kept sample too, so the whole picture shows the subsampled image.
#pragma once

#include <cstdint>
#include <span>

#include "prefilter.h"

// Processes the image in place. factor 1 and taps 0 leave it as it is.
void subsample_image(std::span<std::uint8_t> image, int columns, int rows, int factor, int taps,
                     PrefilterWindow window);
