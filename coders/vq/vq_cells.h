// The training's work over all its vectors, spread over the threads: the
// cells' members, their counts and their integer sums. The work is cut by its
// size alone, and what it sums is integers, exact in any order, so the
// results are the same bits at every thread count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "vq.h"

// A run of vectors cut into pieces for histograms and sums: at most 64
// pieces (what each piece keeps per cell stays small), of at least 8192
// vectors (a piece outweighs the cost of a job).
struct VqPieces {
    std::size_t count = 0;
    std::size_t grain = 1;
    std::size_t size() const { return (count + grain - 1) / grain; }
    std::size_t begin(std::size_t piece) const { return piece * grain; }
    std::size_t end(std::size_t piece) const { return count - begin(piece) < grain ? count : begin(piece) + grain; }
};

VqPieces vq_pieces(std::size_t count);

// How many of `indices` name each of `size` cells.
std::vector<std::uint64_t> vq_index_counts(std::span<const std::uint32_t> indices, int size);

// The vector numbers of every cell, each cell's in the training set's order:
// cell j's are members[starts[j] .. starts[j + 1]).
struct VqCells {
    std::vector<std::uint32_t> members;
    std::vector<std::size_t> starts;
    std::span<const std::uint32_t> of(int cell) const {
        const std::size_t j = static_cast<std::size_t>(cell);
        return std::span<const std::uint32_t>(members).subspan(starts[j], starts[j + 1] - starts[j]);
    }
};

VqCells vq_cells(std::span<const std::uint32_t> indices, int size);

// The listed vectors (vector numbers into `vectors`, of d bytes each) one
// after another: a cell's vectors side by side, read many times over.
std::vector<std::uint8_t> vq_gathered(std::span<const std::uint8_t> vectors, std::size_t d,
                                      std::span<const std::uint32_t> members);

// The sums of every cell's vectors, exact in 64-bit integers, taken piece by
// piece: the caller runs sum_piece(p) for every piece, in any order or side by
// side (as chunks of a job of its own), then move_to_centroids.
class VqCellSums {
public:
    VqCellSums(std::span<const std::uint8_t> vectors, int dimension, std::span<const std::uint32_t> indices, int size);

    std::size_t pieces() const { return pieces_.size(); }
    void sum_piece(std::size_t piece);

    // Every codeword with a non-empty cell becomes its cell's centroid:
    // per component double(sum) / double(count).
    void move_to_centroids(VqCodebook& codebook) const;

private:
    std::span<const std::uint8_t> vectors_;
    std::span<const std::uint32_t> indices_;
    std::size_t dimension_, size_;
    VqPieces pieces_;
    std::unique_ptr<std::int64_t[]> sums_;    // pieces x size x dimension
    std::unique_ptr<std::int64_t[]> counts_;  // pieces x size
};
