// The steps of LBG training as vq_train runs them (see vq.h for their
// arithmetic), open so that the tests can follow a training step by step.
// They throw std::bad_alloc when memory runs out; vq_train turns that into
// a failure.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vq.h"

// At most this many passes refine a codebook of one size.
inline constexpr int vq_refine_pass_limit = 20;

// Per component double(sum) / double(count) of the listed vectors (vector
// numbers into `vectors`), the sums exact in 64-bit integers.
std::vector<double> vq_centroid(std::span<const std::uint8_t> vectors, int dimension,
                                std::span<const std::uint32_t> members);

// What the last pass of a refinement saw: its cells, distances and D.
struct VqRefinement {
    VqAssignment last;
    double distortion = 0.0;
    int passes = 0;
};

// Passes until D == 0 or D_prev - D <= 0.001 D, or `pass_limit` passes; a
// pass that does not stop moves every codeword with a non-empty cell to its
// cell's centroid.
VqRefinement vq_refine(std::span<const std::uint8_t> vectors, VqCodebook& codebook, VqSearchMethod method,
                       int pass_limit = vq_refine_pass_limit);

// Moves the codewords of the empty cells of `last` onto the training vectors
// farthest from their codewords, as long as there is one at a distance above
// 0; says how many it moved.
int vq_reseed(std::span<const std::uint8_t> vectors, VqCodebook& codebook, const VqAssignment& last);

// The direction and the distance one cell's codeword is split by: the
// cell's principal axis by power iteration and the square root of its
// variance along it, or the fallback (u, ..., u) and 1.0.
struct VqSplitAxis {
    std::vector<double> axis;
    double spread = 1.0;
    bool fallback = true;
};

// `members` lists the cell's vectors in the training set's order.
VqSplitAxis vq_split_axis(std::span<const std::uint8_t> vectors, std::span<const std::uint32_t> members,
                          std::span<const double> codeword);

// Twice the codewords: c[j] - s v at 2j and c[j] + s v at 2j + 1, each cell
// as `indices` (the last pass's) gives it.
VqCodebook vq_split(std::span<const std::uint8_t> vectors, const VqCodebook& codebook,
                    std::span<const std::uint32_t> indices);
