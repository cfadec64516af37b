// Vector quantisation: k x k blocks as vectors, a codebook trained by LBG
// (the generalised Lloyd algorithm, growing by splitting every cell along its
// principal axis), and each block coded as the index of its nearest codeword.
//
// The arithmetic is fixed to the bit:
// - A vector is one edge-replicated k x k block (k 2 or 4, d = k^2
//   components), its pixels row by row; an image gives its blocks in raster
//   order. A training set is the vectors of its images, image after image.
// - Distance d(x, c) = sum over i ascending of (double(x_i) - c_i)^2, in
//   doubles, no fused multiply-add. The nearest codeword has the least
//   distance; ties go to the lowest index.
// - Centroid: per component double(sum) / double(count), the sum exact in
//   64-bit integers.
// - Training towards M = 2^b codewords: c[0] = centroid of the set, m = 1;
//   then refine(m), reseed(m), stop at m == M, else split every c[j] into
//   c[j] - s v (index 2j) and c[j] + s v (2j + 1) and double m.
//   - refine: at most 20 passes. A pass assigns every vector to its nearest
//     codeword, D = the sum of those distances in the set's order; it ends
//     the refinement when D == 0 or D_prev - D <= 0.001 D (D_prev starts at
//     +infinity), else every codeword with a non-empty cell becomes the
//     centroid of its cell. The last pass's cells, distances and D are what
//     follows uses.
//   - split(j): S[a][b] = (sum over the cell, in the set's order, of
//     (double(x_a) - c[a]) (double(x_b) - c[b])) / double(n); v starts at
//     (u, ..., u), u = 1.0 / sqrt(double(d)); 16 times w = S v (b ascending
//     from 0.0), r = sqrt(sum of w[a]^2, a ascending), stop with the fallback
//     if r == 0, else v = w / r; then one more w = S v, its r, s = sqrt(r).
//     Fallback, also for an empty cell: v = (u, ..., u), s = 1.0.
//   - reseed: for each j ascending whose cell was empty, take the first
//     vector with the largest distance of the last pass; if that distance is
//     0 stop reseeding, else c[j] = that vector and every distance becomes
//     min(its distance, d(x, c[j])). If any codeword was reseeded, refine
//     once more; the size's passes count both runs.
// - Coding: each block of the image becomes its nearest codeword's index;
//   the decoded block is clamp8(round(c_i)) of that codeword.
// - Rate: blocks x b / (C R) bits per pixel; beside it the same with the
//   entropy of the indices (over the image's blocks) in place of b. A
//   codebook trained on the coded image must be sent with it, each component
//   a byte (the decoder uses clamp8(round(c_i))): M d 8 / (C R) bits per
//   pixel more. One trained on other pictures is shared in advance and costs
//   nothing.
// - Codebook picture: the codewords in index order, G = min(M, 16) tiles a
//   row, each tile 16 x 16 (a component a square of 16 / k pixels, grey
//   clamp8(round(c_i))), framed and separated by lines of grey 0:
//   (17 G + 1) x (17 ceil(M / G) + 1) pixels.
// - Error image: clamp8(5 (decoded - input) + 128).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "grey_view.h"
#include "result.h"

struct VqParameters {
    int block = 4;  // k: 2 or 4
    int bits = 8;   // b: 1..10, the codebook has 2^b codewords
};

// Whether the parameters are ones the coder takes; the failure says which is wrong.
Result<void> check_vq_parameters(const VqParameters& parameters);

// The vectors of the images' blocks, image after image, each d bytes.
std::vector<std::uint8_t> vq_vectors(std::span<const GreyView> images, int block);

// The same as a training set, or a failure when memory runs out.
Result<std::vector<std::uint8_t>> vq_training_vectors(std::span<const GreyView> images, int block);

// M codewords of d components each, codeword after codeword.
struct VqCodebook {
    int dimension = 0;
    std::vector<double> codewords;  // size() x dimension
    int size() const { return dimension == 0 ? 0 : static_cast<int>(codewords.size()) / dimension; }
    std::span<const double> codeword(int index) const {
        return std::span<const double>(codewords).subspan(static_cast<std::size_t>(index) * dimension, dimension);
    }
};

// The nearest codeword of every vector (ties to the lowest index) and its
// distance, exactly as defined above.
struct VqAssignment {
    std::vector<std::uint32_t> indices;
    std::vector<double> distances;
};

// The plain full search: every vector against every codeword in index order.
// The yardstick and the reference for the fast search.
VqAssignment vq_nearest_full(std::span<const std::uint8_t> vectors, const VqCodebook& codebook);

// The fast search: the same indices and distances as vq_nearest_full, ties
// included, by whatever shortcuts give them.
VqAssignment vq_nearest(std::span<const std::uint8_t> vectors, const VqCodebook& codebook);

// Both into `assignment`, whose buffers are kept when they have the size
// already: training searches pass after pass without clearing new memory.
void vq_nearest_full_into(std::span<const std::uint8_t> vectors, const VqCodebook& codebook, VqAssignment& assignment);
void vq_nearest_into(std::span<const std::uint8_t> vectors, const VqCodebook& codebook, VqAssignment& assignment);

// What training did at one codebook size (1, 2, 4, ..., M).
struct VqSizeFigures {
    int size = 0;
    int passes = 0;           // refinement passes, the rerun after a reseed included
    int reseeded = 0;         // codewords reseeded at this size
    double distortion = 0.0;  // D of the last pass, over the whole set
};

struct VqTraining {
    VqCodebook codebook;
    std::vector<VqSizeFigures> sizes;  // one per size, 1 first
};

// Told the size about to be refined, before each; returning false abandons
// the training, which then fails with a message saying so.
using VqProgress = std::function<bool(int size)>;

// Which search the training assigns with: the fast one, or the plain full
// search it must agree with (the yardstick).
enum class VqSearchMethod { fast, full };

// LBG on a training set of vectors of `dimension` bytes each (not empty),
// towards `codebook_size` (a power of two) codewords.
Result<VqTraining> vq_train(std::span<const std::uint8_t> vectors, int dimension, int codebook_size,
                            const VqProgress& progress = {}, VqSearchMethod method = VqSearchMethod::fast);

struct VqResults {
    std::vector<std::uint8_t> decoded;   // C x R
    std::vector<std::uint8_t> codebook;  // the codebook picture
    int codebook_columns = 0, codebook_rows = 0;
    std::vector<std::uint8_t> error;  // C x R
    double bits_per_pixel = 0.0;      // blocks x b / (C R)
    double index_entropy = 0.0;       // bits per index
    double entropy_bits_per_pixel = 0.0;  // blocks x entropy / (C R)
    double codebook_bits_per_pixel = 0.0;  // M d 8 / (C R): what sending the codebook costs
    bool codebook_sent = false;            // trained on the image itself, so it goes with the indices
    VqTraining training;

    // The rate of everything the decoder needs: the indices, and the codebook
    // when it was trained on the image.
    double sent_bits_per_pixel() const { return bits_per_pixel + (codebook_sent ? codebook_bits_per_pixel : 0.0); }
};

// The whole coder: trains on `training_vectors` (the image's own vectors when
// empty, and then the codebook is sent), then codes the image. Fails for parameters it does not take, an
// abandoned training, or when memory runs out.
Result<VqResults> vq_code(GreyView image, std::span<const std::uint8_t> training_vectors,
                          const VqParameters& parameters, const VqProgress& progress = {});

// What vq_code does after its training: codes the image with a codebook
// trained already (2^b codewords of k x k components, or a failure), taken
// as shared in advance (codebook_sent false).
Result<VqResults> vq_code_trained(GreyView image, VqTraining training, const VqParameters& parameters);
