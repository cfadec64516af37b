// Block DCT coding: the N x N discrete cosine transform of the DCT demo (and,
// at N = 8, of the JPEG demo), zonal selection in zigzag order and a uniform
// quantiser.
//
// The arithmetic is fixed to the bit:
// - Basis c(u, x) = a(u) cos(((2x + 1) u) pi / (2N)), the integer (2x + 1) u
//   converted to double, times M_PI, divided by 2.0 N; a(0) = sqrt(1.0 / N),
//   a(u) = sqrt(2.0 / N); the table holds the double product.
// - Forward, on f = p - 128: rows first, t[y][u] = sum over x ascending of
//   c(u, x) f[y][x]; then columns, F[v][u] = sum over y ascending of c(v, y) t[y][u].
// - Zigzag: along the anti-diagonals s = v + u from 0 to 2N - 2; on an odd s
//   with v ascending, on an even s with v descending (JPEG's order at N = 8).
// - The first K coefficients in zigzag order are kept, the rest are 0; a kept
//   one is q = round(F / step) (halves away from zero), restored as q step.
// - Inverse: rows first, s[v][x] = sum over u ascending of c(u, x) F'[v][u];
//   then columns, r[y][x] = sum over v ascending of c(v, y) s[v][x]; the pixel
//   is clamp8(round(r + 128)).
// - Blocks are cut from the top-left in raster order; a block crossing the
//   right or bottom edge is filled by edge replication, and only pixels inside
//   the image are kept in a result.
// - Rate: for each kept zigzag position the entropy of its q over all blocks;
//   bits per pixel = blocks x (sum of those K entropies) / (C R).
// - Coefficient picture: each block's F' in the block's place, cut to the
//   image, as clamp8(round(32 log2(1 + |F'|))).
// - Error image: clamp8(5 (decoded - input) + 128).
// No fused multiply-add; the sums in the order written.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "grey_view.h"
#include "result.h"

struct DctParameters {
    int block = 8;   // N: 4, 8 or 16
    int keep = 64;   // K: 1..N²
    int step = 16;   // the quantiser step: 1, 2, 4, ..., 128
};

// Whether the parameters are ones the coder takes; the failure says which is wrong.
Result<void> check_dct_parameters(const DctParameters& parameters);

// The basis table c(u, x), row u, N x N.
std::vector<double> dct_basis(int n);

// The zigzag order of an N x N array: entry i is the row-major index v N + u
// of the i-th coefficient.
std::vector<int> dct_zigzag(int n);

// One block, N x N values row-major. Forward: from pixels to coefficients F.
void dct_forward_block(int n, std::span<const std::uint8_t> pixels, std::span<double> coefficients);
// Inverse: from restored coefficients F' to pixels.
void dct_inverse_block(int n, std::span<const double> coefficients, std::span<std::uint8_t> pixels);

// The transforms alone over many blocks lying one after the other, N² values
// each (blocks.size() a multiple of N²), on the processor's fastest path:
// block by block the same bits as dct_forward_block and dct_inverse_block.
void dct_forward_blocks(int n, std::span<const std::uint8_t> pixels, std::span<double> coefficients);
void dct_inverse_blocks(int n, std::span<const double> coefficients, std::span<std::uint8_t> pixels);

struct DctResults {
    std::vector<std::uint8_t> decoded;       // C x R
    std::vector<std::uint8_t> coefficients;  // the coefficient picture, C x R
    std::vector<std::uint8_t> error;         // the error image, C x R
    double bits_per_pixel = 0.0;
};

// The whole coder on a picture of 1..32767 columns and rows. Fails only for
// parameters it does not take or when memory runs out.
Result<DctResults> dct_code(GreyView picture, const DctParameters& parameters);
