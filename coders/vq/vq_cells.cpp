// The cells of the training's vectors: histograms, members and sums, piece by
// piece over the threads.
#include "vq_cells.h"

#include <algorithm>

#include "parallel.h"

// The cut depends on the number of vectors alone, not on the threads, so functions given the same
// count share the same pieces. The floor of 8192 keeps pieces from being too small to be worth a
// thread, and the aim of 64 pieces bounds the memory for their separate tables: 100000 vectors get
// a grain of 8192, 1000000 get 15625.
VqPieces vq_pieces(std::size_t count) {
    constexpr std::size_t most_pieces = 64, least_grain = 8192;
    return VqPieces{count, std::max(least_grain, (count + most_pieces - 1) / most_pieces)};
}

namespace {

// Each piece's count of every cell, piece after piece (pieces x size).
std::vector<std::uint32_t> piece_histograms(std::span<const std::uint32_t> indices, std::size_t size,
                                            const VqPieces& pieces) {
    // A separate row of counters per piece lets the threads count without atomics. Every index
    // must be below size, or a piece would count into its neighbour's row.
    std::vector<std::uint32_t> counts(pieces.size() * size, 0);
    parallel_for(pieces.size(), [&](std::size_t p) {
        std::uint32_t* piece_counts = counts.data() + p * size;
        for (std::size_t v = pieces.begin(p); v < pieces.end(p); ++v) ++piece_counts[indices[v]];
    });
    return counts;
}

}  // namespace

// Adds the pieces' 32-bit counts into 64-bit totals. A cell no vector chose keeps the count 0, so
// the result has one entry per codeword.
std::vector<std::uint64_t> vq_index_counts(std::span<const std::uint32_t> indices, int size) {
    const std::size_t cells = static_cast<std::size_t>(size);
    const VqPieces pieces = vq_pieces(indices.size());
    const std::vector<std::uint32_t> histograms = piece_histograms(indices, cells, pieces);
    std::vector<std::uint64_t> counts(cells, 0);
    for (std::size_t p = 0; p < pieces.size(); ++p)
        for (std::size_t j = 0; j < cells; ++j) counts[j] += histograms[p * cells + j];
    return counts;
}

// Within a cell the members come out in ascending vector number, however the threads run. Sums of
// doubles taken over a cell in the set's order depend on that.
VqCells vq_cells(std::span<const std::uint32_t> indices, int size) {
    // A counting sort: each piece writes its vectors of cell j, in order,
    // after those of the pieces before it.
    const std::size_t cells_count = static_cast<std::size_t>(size);
    const VqPieces pieces = vq_pieces(indices.size());
    // Starts as the counts and is turned in place into each piece's next write position for each
    // cell.
    std::vector<std::uint32_t> next = piece_histograms(indices, cells_count, pieces);
    VqCells cells;
    cells.starts.assign(cells_count + 1, 0);
    std::size_t position = 0;
    for (std::size_t j = 0; j < cells_count; ++j) {
        cells.starts[j] = position;
        for (std::size_t p = 0; p < pieces.size(); ++p) {
            // The count has to be read before its slot is overwritten with the position. With
            // indices 1, 0 in one piece and 1, 1 in the next, the starts become 0, 1, 4 and the
            // members 1, 0, 2, 3.
            const std::size_t count = next[p * cells_count + j];
            next[p * cells_count + j] = static_cast<std::uint32_t>(position);
            position += count;
        }
    }
    // The closing entry lets cell j be read as starts[j] up to starts[j + 1], the last cell
    // included; an empty cell has the two equal.
    cells.starts[cells_count] = position;
    cells.members.resize(indices.size());
    parallel_for(pieces.size(), [&](std::size_t p) {
        std::uint32_t* piece_next = next.data() + p * cells_count;
        for (std::size_t v = pieces.begin(p); v < pieces.end(p); ++v)
            cells.members[piece_next[indices[v]]++] = static_cast<std::uint32_t>(v);
    });
    return cells;
}

// Copies the listed vectors side by side in the order of members, so a cell's vectors can be read
// in one run instead of by jumps through the whole set.
std::vector<std::uint8_t> vq_gathered(std::span<const std::uint8_t> vectors, std::size_t d,
                                      std::span<const std::uint32_t> members) {
    std::vector<std::uint8_t> gathered(members.size() * d);
    parallel_ranges(members.size(), 16384, [&](std::size_t first, std::size_t last) {
        for (std::size_t m = first; m < last; ++m)
            std::copy_n(vectors.data() + static_cast<std::size_t>(members[m]) * d, d, gathered.data() + m * d);
    });
    return gathered;
}

// The buffers begin uninitialised, so sum_piece must have run for every piece before
// move_to_centroids reads them. Their sizes use the members before them, which therefore have to
// be declared earlier in the class.
VqCellSums::VqCellSums(std::span<const std::uint8_t> vectors, int dimension, std::span<const std::uint32_t> indices,
                       int size)
    : vectors_(vectors),
      indices_(indices),
      dimension_(static_cast<std::size_t>(dimension)),
      size_(static_cast<std::size_t>(size)),
      pieces_(vq_pieces(indices.size())),
      // Each piece clears its own part: no pass over all of them in the caller.
      sums_(std::make_unique_for_overwrite<std::int64_t[]>(pieces_.size() * size_ * dimension_)),
      counts_(std::make_unique_for_overwrite<std::int64_t[]>(pieces_.size() * size_)) {}

// Writes only this piece's part of the sums and counts, so different pieces can run at the same
// time. Clearing first also lets a piece be summed again after the indices change.
void VqCellSums::sum_piece(std::size_t piece) {
    const std::size_t d = dimension_;
    std::int64_t* sums = sums_.get() + piece * size_ * d;
    std::int64_t* counts = counts_.get() + piece * size_;
    std::fill(sums, sums + size_ * d, 0);
    std::fill(counts, counts + size_, 0);
    for (std::size_t v = pieces_.begin(piece); v < pieces_.end(piece); ++v) {
        const std::uint8_t* x = vectors_.data() + v * d;
        std::int64_t* sum = sums + static_cast<std::size_t>(indices_[v]) * d;
        for (std::size_t i = 0; i < d; ++i) sum[i] += x[i];
        ++counts[indices_[v]];
    }
}

// Merges the pieces cell by cell. The sums are integers, so the order of adding cannot change the
// result, and rounding enters only at the final division.
void VqCellSums::move_to_centroids(VqCodebook& codebook) const {
    const std::size_t d = dimension_, pieces = pieces_.size();
    // Some tens of thousands of additions to a chunk.
    const std::size_t grain = std::max<std::size_t>(1, 65536 / std::max<std::size_t>(1, pieces * d));
    parallel_ranges(size_, grain, [&](std::size_t first, std::size_t last) {
        std::vector<std::int64_t> sum(d);
        for (std::size_t j = first; j < last; ++j) {
            std::int64_t count = 0;
            for (std::size_t p = 0; p < pieces; ++p) count += counts_[p * size_ + j];
            // An empty cell leaves its codeword where it was, which also avoids dividing 0 by 0.
            if (count == 0) continue;
            std::fill(sum.begin(), sum.end(), 0);
            for (std::size_t p = 0; p < pieces; ++p) {
                const std::int64_t* piece_sum = sums_.get() + (p * size_ + j) * d;
                for (std::size_t i = 0; i < d; ++i) sum[i] += piece_sum[i];
            }
            // Centroids stay fractional: a sum of 301 over 2 vectors gives 150.5.
            for (std::size_t i = 0; i < d; ++i)
                codebook.codewords[j * d + i] = static_cast<double>(sum[i]) / static_cast<double>(count);
        }
    });
}
