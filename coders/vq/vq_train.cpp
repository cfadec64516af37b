// LBG training: the generalised Lloyd algorithm, growing the codebook by
// splitting every cell along its principal axis.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <string>

#include "parallel.h"
#include "vq.h"
#include "vq_cells.h"
#include "vq_distance.h"
#include "vq_lbg.h"

namespace {

std::size_t vector_count(std::span<const std::uint8_t> vectors, int dimension) {
    return vectors.size() / static_cast<std::size_t>(dimension);
}

void assign(std::span<const std::uint8_t> vectors, const VqCodebook& codebook, VqSearchMethod method,
            VqAssignment& assignment) {
    if (method == VqSearchMethod::full)
        vq_nearest_full_into(vectors, codebook, assignment);
    else
        vq_nearest_into(vectors, codebook, assignment);
}

// w = S v, b ascending from 0.0, and r = sqrt(sum of w[a]^2, a ascending).
double multiply(const double* S, const std::vector<double>& v, std::vector<double>& w) {
    const std::size_t d = v.size();
    double squares = 0.0;
    for (std::size_t a = 0; a < d; ++a) {
        double sum = 0.0;
        for (std::size_t b = 0; b < d; ++b) sum += S[a * d + b] * v[b];
        w[a] = sum;
        squares += sum * sum;
    }
    return std::sqrt(squares);
}

// Rows [first_row, last_row) of the upper triangle of a cell's covariance
// sums about `codeword`: S[a][b] for b >= a, each summed over the members in
// their order from 0.0 (the division by n comes after). A cell's rows are
// summed apart in chunks of their own when there are few cells to share out.
// double(x) of every byte: a load in place of a conversion, which on x86
// waits for the register it writes into and so chains the components.
constexpr auto byte_values = [] {
    std::array<double, 256> values{};
    for (int value = 0; value < 256; ++value) values[static_cast<std::size_t>(value)] = value;
    return values;
}();

// One tile of a cell's covariance sums: rows a0 .. a0 + W - 1 by columns
// b0 .. b0 + W - 1, a0 <= b0, of S[a][b] about the codeword: the members'
// products added in their order to what S holds (the division by n comes
// after). The tile's sums stay in registers over the members; of a tile on
// the diagonal only b >= a is kept.
template <std::size_t W>
void covariance_tile(std::span<const std::uint8_t> members, const double* codeword, std::size_t d, std::size_t a0,
                     std::size_t b0, double* S) {
    double ca[W], cb[W], sums[W][W];
    for (std::size_t i = 0; i < W; ++i) {
        ca[i] = codeword[a0 + i];
        cb[i] = codeword[b0 + i];
    }
    for (std::size_t a = 0; a < W; ++a)
        for (std::size_t b = 0; b < W; ++b) sums[a][b] = S[(a0 + a) * d + b0 + b];
    for (std::size_t start = 0; start < members.size(); start += d) {
        const std::uint8_t* x = members.data() + start;
        double da[W], db[W];
        for (std::size_t i = 0; i < W; ++i) {
            da[i] = byte_values[x[a0 + i]] - ca[i];
            db[i] = byte_values[x[b0 + i]] - cb[i];
        }
        for (std::size_t a = 0; a < W; ++a)
            for (std::size_t b = 0; b < W; ++b) sums[a][b] += da[a] * db[b];
    }
    for (std::size_t a = 0; a < W; ++a)
        for (std::size_t b = 0; b < W; ++b)
            if (a0 + a <= b0 + b) S[(a0 + a) * d + b0 + b] = sums[a][b];
}

// How the cells' sums are shared among chunks. The components fall into
// parts of W (4, 2 or 1, whichever divides d, 4 only from d = 16), and a
// cell's sums into a tile for each pair of parts; a chunk takes a run of one
// cell's tiles, few cells cut into more chunks, so that there are some 64.
// Each entry of S is one tile's sum, so the cut changes which thread sums
// an entry, never how.
struct Tiling {
    std::size_t d = 0, width = 1, parts = 1, tiles = 1, runs = 1;
    Tiling(std::size_t dimension, std::size_t cells)
        : d(dimension),
          width(d >= 16 && d % 4 == 0 ? 4 : d % 2 == 0 ? 2 : 1),
          parts(d / width),
          tiles(parts * (parts + 1) / 2),
          runs(std::min(tiles, (64 + cells - 1) / std::max<std::size_t>(cells, 1))) {}
    // Tile t: the parts i <= j, i major.
    void sum_tile(std::size_t t, std::span<const std::uint8_t> members, const double* codeword, double* S) const {
        std::size_t i = 0;
        while (t >= parts - i) t -= parts - i++;
        const std::size_t a0 = i * width, b0 = (i + t) * width;
        if (width == 4) return covariance_tile<4>(members, codeword, d, a0, b0, S);
        if (width == 2) return covariance_tile<2>(members, codeword, d, a0, b0, S);
        covariance_tile<1>(members, codeword, d, a0, b0, S);
    }
};

// The covariance sums of every cell about its codeword (codeword after
// codeword in `codewords`), cell after cell, d x d each, the upper triangle
// filled, each from 0.0. `grouped` holds the cells' vectors, cell after
// cell, each cell's in the training set's order: cell j's are vectors
// starts[j] .. starts[j + 1] - 1.
std::vector<double> covariance_sums(std::span<const std::uint8_t> grouped, std::span<const std::size_t> starts,
                                    std::span<const double> codewords, std::size_t d) {
    const std::size_t cells = starts.size() - 1;
    std::vector<double> S(cells * d * d, 0.0);
    const Tiling tiling(d, cells);
    parallel_for(cells * tiling.runs, [&](std::size_t chunk) {
        const std::size_t j = chunk / tiling.runs, run = chunk % tiling.runs;
        // The vectors a block at a time, through every tile of the run while
        // the block is at hand.
        constexpr std::size_t block = 256;
        for (std::size_t first = starts[j]; first < starts[j + 1]; first += block) {
            const std::size_t last = std::min(first + block, starts[j + 1]);
            const std::span<const std::uint8_t> some = grouped.subspan(first * d, (last - first) * d);
            for (std::size_t t = run * tiling.tiles / tiling.runs; t < (run + 1) * tiling.tiles / tiling.runs; ++t)
                tiling.sum_tile(t, some, codewords.data() + j * d, S.data() + j * d * d);
        }
    });
    return S;
}

// A cell's axis from its covariance sums over n > 0 members: S divided by n
// and mirrored, then the power iteration.
VqSplitAxis axis_of(double* S, std::size_t d, std::size_t members) {
    const double u = 1.0 / std::sqrt(static_cast<double>(d));
    VqSplitAxis split;
    split.axis.assign(d, u);
    if (members == 0) return split;
    const double n = static_cast<double>(members);
    for (std::size_t a = 0; a < d; ++a)
        for (std::size_t b = a; b < d; ++b) S[b * d + a] = S[a * d + b] = S[a * d + b] / n;
    std::vector<double> v(d, u), w(d);
    for (int iteration = 0; iteration < 16; ++iteration) {
        const double r = multiply(S, v, w);
        if (r == 0.0) return split;
        for (std::size_t a = 0; a < d; ++a) v[a] = w[a] / r;
    }
    split.spread = std::sqrt(multiply(S, v, w));
    split.axis = v;
    split.fallback = false;
    return split;
}

// The first vector with the largest distance: the first largest of each
// piece, then the first of those.
std::size_t farthest_vector(std::span<const double> distances) {
    const VqPieces pieces = vq_pieces(distances.size());
    std::vector<std::size_t> farthest(pieces.size());
    parallel_for(pieces.size(), [&](std::size_t p) {
        std::size_t best = pieces.begin(p);
        for (std::size_t v = best + 1; v < pieces.end(p); ++v)
            if (distances[v] > distances[best]) best = v;
        farthest[p] = best;
    });
    std::size_t best = 0;
    for (const std::size_t candidate : farthest)
        if (distances[candidate] > distances[best]) best = candidate;
    return best;
}

Result<void> check_training(std::span<const std::uint8_t> vectors, int dimension, int codebook_size) {
    if (dimension < 1 || dimension > 64) return Failure{"the vectors must have 1..64 components"};
    if (vectors.empty()) return Failure{"the training set holds no vectors"};
    if (vectors.size() % static_cast<std::size_t>(dimension) != 0)
        return Failure{"the training set is not a whole number of vectors of " + std::to_string(dimension) +
                       " components"};
    if (vector_count(vectors, dimension) > std::numeric_limits<std::uint32_t>::max())
        return Failure{"the training set holds too many vectors"};
    bool power = false;
    for (int m = 1; m <= 1024; m *= 2) power = power || codebook_size == m;
    if (!power) return Failure{"the codebook size must be a power of two, 1..1024"};
    return {};
}

}  // namespace

std::vector<double> vq_centroid(std::span<const std::uint8_t> vectors, int dimension,
                                std::span<const std::uint32_t> members) {
    const std::size_t d = static_cast<std::size_t>(dimension);
    std::vector<double> centroid(d, 0.0);
    if (members.empty()) return centroid;
    const VqPieces pieces = vq_pieces(members.size());
    std::vector<std::int64_t> piece_sums(pieces.size() * d, 0);
    parallel_for(pieces.size(), [&](std::size_t p) {
        std::int64_t* sums = piece_sums.data() + p * d;
        for (std::size_t m = pieces.begin(p); m < pieces.end(p); ++m) {
            const std::uint8_t* x = vectors.data() + static_cast<std::size_t>(members[m]) * d;
            for (std::size_t i = 0; i < d; ++i) sums[i] += x[i];
        }
    });
    for (std::size_t i = 0; i < d; ++i) {
        std::int64_t sum = 0;
        for (std::size_t p = 0; p < pieces.size(); ++p) sum += piece_sums[p * d + i];
        centroid[i] = static_cast<double>(sum) / static_cast<double>(members.size());
    }
    return centroid;
}

VqRefinement vq_refine(std::span<const std::uint8_t> vectors, VqCodebook& codebook, VqSearchMethod method,
                       int pass_limit) {
    VqRefinement refinement;
    double previous = std::numeric_limits<double>::infinity();
    while (refinement.passes < pass_limit) {
        assign(vectors, codebook, method, refinement.last);
        ++refinement.passes;
        // D is one sum in the set's order, which no thread can share; the
        // first chunk takes it while the others sum the cells, which only a
        // pass that goes on needs.
        VqCellSums cells(vectors, codebook.dimension, refinement.last.indices, codebook.size());
        double total = 0.0;
        parallel_for(1 + cells.pieces(), [&](std::size_t chunk) {
            if (chunk > 0) return cells.sum_piece(chunk - 1);
            for (const double distance : refinement.last.distances) total += distance;
        });
        refinement.distortion = total;
        if (total == 0.0 || previous - total <= 0.001 * total) break;
        previous = total;
        cells.move_to_centroids(codebook);
    }
    return refinement;
}

int vq_reseed(std::span<const std::uint8_t> vectors, VqCodebook& codebook, const VqAssignment& last) {
    const int d = codebook.dimension;
    const int size = codebook.size();
    const std::vector<std::uint64_t> counts = vq_index_counts(last.indices, size);
    std::vector<double> distances;  // copied only once a cell turns out empty
    int reseeded = 0;
    for (int j = 0; j < size; ++j) {
        if (counts[static_cast<std::size_t>(j)] > 0) continue;
        if (distances.empty()) distances = last.distances;
        if (distances.empty()) break;
        const std::size_t farthest = farthest_vector(distances);
        if (distances[farthest] == 0.0) break;
        double* c = codebook.codewords.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(d);
        const std::uint8_t* x = vectors.data() + farthest * static_cast<std::size_t>(d);
        for (int i = 0; i < d; ++i) c[i] = static_cast<double>(x[i]);
        parallel_ranges(distances.size(), 8192, [&](std::size_t first, std::size_t end) {
            for (std::size_t v = first; v < end; ++v)
                distances[v] =
                    std::min(distances[v], vq_distance(vectors.data() + v * static_cast<std::size_t>(d), c, d));
        });
        ++reseeded;
    }
    return reseeded;
}

VqSplitAxis vq_split_axis(std::span<const std::uint8_t> vectors, std::span<const std::uint32_t> members,
                          std::span<const double> codeword) {
    const std::size_t d = codeword.size();
    const std::size_t starts[] = {0, members.size()};
    std::vector<double> S = covariance_sums(vq_gathered(vectors, d, members), starts, codeword, d);
    return axis_of(S.data(), d, members.size());
}

VqCodebook vq_split(std::span<const std::uint8_t> vectors, const VqCodebook& codebook,
                    std::span<const std::uint32_t> indices) {
    const std::size_t d = static_cast<std::size_t>(codebook.dimension);
    const std::size_t size = static_cast<std::size_t>(codebook.size());
    const VqCells cells = vq_cells(indices, codebook.size());
    std::vector<double> S =
        covariance_sums(vq_gathered(vectors, d, cells.members), cells.starts, codebook.codewords, d);
    VqCodebook grown;
    grown.dimension = codebook.dimension;
    grown.codewords.resize(codebook.codewords.size() * 2);
    parallel_ranges(size, 16, [&](std::size_t first, std::size_t end) {
        for (std::size_t j = first; j < end; ++j) {
            const VqSplitAxis split = axis_of(S.data() + j * d * d, d, cells.starts[j + 1] - cells.starts[j]);
            const double* c = codebook.codewords.data() + j * d;
            double* lower = grown.codewords.data() + 2 * j * d;
            double* upper = lower + d;
            for (std::size_t i = 0; i < d; ++i) {
                const double offset = split.spread * split.axis[i];
                lower[i] = c[i] - offset;
                upper[i] = c[i] + offset;
            }
        }
    });
    return grown;
}

Result<VqTraining> vq_train(std::span<const std::uint8_t> vectors, int dimension, int codebook_size,
                            const VqProgress& progress, VqSearchMethod method) {
    if (auto checked = check_training(vectors, dimension, codebook_size); !checked) return checked.failure();
    try {
        const std::size_t count = vector_count(vectors, dimension);
        std::vector<std::uint32_t> everyone(count);
        for (std::size_t v = 0; v < count; ++v) everyone[v] = static_cast<std::uint32_t>(v);
        VqTraining training;
        training.codebook.dimension = dimension;
        training.codebook.codewords = vq_centroid(vectors, dimension, everyone);
        for (int size = 1;; size *= 2) {
            if (progress && !progress(size))
                return Failure{"the training was abandoned at codebook size " + std::to_string(size)};
            VqSizeFigures figures;
            figures.size = size;
            VqRefinement refinement = vq_refine(vectors, training.codebook, method);
            figures.passes = refinement.passes;
            figures.reseeded = vq_reseed(vectors, training.codebook, refinement.last);
            if (figures.reseeded > 0) {
                refinement = vq_refine(vectors, training.codebook, method);
                figures.passes += refinement.passes;
            }
            figures.distortion = refinement.distortion;
            training.sizes.push_back(figures);
            if (size == codebook_size) break;
            training.codebook = vq_split(vectors, training.codebook, refinement.last.indices);
        }
        return training;
    } catch (const std::bad_alloc&) {
        return Failure{"not enough memory for the training"};
    }
}
