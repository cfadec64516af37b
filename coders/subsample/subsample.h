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
#include <vector>

#include "grey_view.h"
#include "prefilter.h"
#include "result.h"

// The subsampled picture; factor 1 and taps 0 give the picture as it is.
// Fails only when memory runs out.
Result<std::vector<std::uint8_t>> subsample_image(GreyView picture, int factor, int taps, PrefilterWindow window);

// The same into `subsampled`: as many pixels as the picture, not overlapping
// them, every one written. For a caller that keeps its buffer from one
// coding to the next (a fresh one costs its page faults).
Result<void> subsample_image_into(GreyView picture, std::span<std::uint8_t> subsampled, int factor, int taps,
                                  PrefilterWindow window);
