// The amplitude spectrum of an image, as the viewer's "Compute FFT" shows it.
//
// The largest centred square whose side N is a power of two is transformed
// by a two-dimensional DFT (columns first, then rows) in 32-bit floats; the
// spectrum picture, of the image's size, is black but for the square, which
// receives the magnitudes divided by N (the unitary transform's), clamped at
// 255. Centred: frequency
// (0, 0) at (N/2, N/2); uncentred: at the square's top-left corner.
//
// fft_1d is the iterative radix-2 transform X[k] = sum x[n] e^(+2 pi i n k / N),
// unscaled: bit-reversed reordering, then stages of span s = 1, 2, ... N/2
// whose twiddle factors come from the two-sine recurrence w <- w + w (alpha +
// i beta), theta = 2 pi / 2s, alpha = -2 sin(theta/2)^2, beta = sin(theta),
// every value and intermediate rounded to float.
#pragma once

#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "grey_view.h"
#include "result.h"

// In place on N complex values, N a power of two.
void fft_1d(std::span<std::complex<float>> values);

// The two-dimensional transform of an N x N square held as a real and an
// imaginary plane (row-major): every column by fft_1d, then every row. Many
// lines go at once through SIMD lanes, each lane doing fft_1d's operations,
// and the batches of lines are spread over the threads (parallel.h); every
// line is transformed on its own, so the bits are the same at any count.
// With `real_input` the imaginary plane is taken as zero without being read
// (it is written all the same).
void fft_2d(std::span<float> real, std::span<float> imaginary, int n, bool real_input = false);

// The side of the transformed square: the largest power of two <= min(W, H).
int spectrum_side(int columns, int rows);

// The spectrum of the picture; fails when the working memory is not
// available.
Result<std::vector<std::uint8_t>> compute_spectrum(GreyView picture, bool centred);

// The log-scaled spectrum, for spectra whose few large terms leave the rest
// black: the same square and the same magnitudes m as compute_spectrum's
// (the float m before its clamp at 255), shown as
//     round(255 * log(1 + m) / log(1 + M)),  M the largest m of the square,
// computed in double (std::log1p of the float m's value, the quotient, then
// halves rounded up); 0 everywhere when M is 0. The largest term shows 255.
// Pixels outside the square are black, as there. Fails when the working
// memory is not available.
Result<std::vector<std::uint8_t>> compute_log_spectrum(GreyView picture, bool centred);

// One element of it: magnitude m of a square whose largest is `largest`.
std::uint8_t log_scaled_grey(float m, float largest);
