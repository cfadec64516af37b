// Uniform PCM of 8-bit grey pixels: quantisation to b bits with the value put
// in the middle of its interval, optional subtractive dither, and optional
// channel errors that flip one of the top bits of a code word.
//
// With step = 2^(8-b), the dither amplitude A = step * d and u = A / 32767,
// t = A / 2 (both doubles), a pixel's noise is n = trunc(draw * u - t),
// evaluated in extended precision. It is added before the quantiser and
// removed after the channel, with clamping to 0..255 both times; dither acts
// only together with quantisation. Channel errors come at gaps of 1..f pixels,
// f = trunc(2 / (h p)) with h = b (8 without quantisation), and flip one of
// the h most significant bits, each as likely.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "grey_view.h"
#include "random_source.h"
#include "result.h"

struct PcmParameters {
    int bits = 0;                   // 0: no quantisation; 1..7
    double dither = 0.0;            // d, in quantiser steps; 0: no dither
    double error_probability = 0.0; // p per transmitted bit; 0: an error-free channel
};

// f: the largest gap between two channel errors, in extended precision with
// the double value of p (which lies just above the decimal one).
int pcm_error_spacing(int code_bits, double error_probability);

// The noise of a dither draw (0..32767) for the given bits and dither scale.
int pcm_dither_noise(int bits, double dither, int draw);

// The coded picture; the random source continues from where it stood, and
// is seeded from `seed` first when the channel makes errors. Fails only when
// memory runs out, before the random source is touched.
Result<std::vector<std::uint8_t>> pcm_code(GreyView picture, const PcmParameters& parameters, RandomSource& random,
                                           const SeedSource& seed = calendar_seed);

// The same into `coded`: as many pixels as the picture, not overlapping
// them. For a caller that keeps its buffer from one coding to the next (a
// fresh one costs its page faults).
void pcm_code_into(GreyView picture, std::span<std::uint8_t> coded, const PcmParameters& parameters,
                   RandomSource& random, const SeedSource& seed = calendar_seed);
