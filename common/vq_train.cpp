// LBG training: the generalised Lloyd algorithm, growing the codebook by
// splitting every cell along its principal axis.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <string>

#include "vq.h"
#include "vq_distance.h"
#include "vq_lbg.h"

namespace {

// Grows a codebook by doubling, starting from the centroid of the whole training set. At each size
// vq_train refines the codewords by alternating assignment and centroid moves, fills empty cells
// through vq_reseed, refines again if any were filled, and then splits each codeword in two until
// the requested size is reached. The last assignment links these steps: vq_reseed reads its
// indices and distances, and vq_split its indices, so it must cover the same vectors in the same
// order. Vectors lie one after another as dimension bytes each.
std::size_t vector_count(std::span<const std::uint8_t> vectors, int dimension) {
    return vectors.size() / static_cast<std::size_t>(dimension);
}

// Any method other than full takes the fast search, which itself turns to the full one for
// codewords outside its bounds.
VqAssignment assign(std::span<const std::uint8_t> vectors, const VqCodebook& codebook, VqSearchMethod method) {
    return method == VqSearchMethod::full ? vq_nearest_full(vectors, codebook) : vq_nearest(vectors, codebook);
}

// Every codeword with a non-empty cell becomes its cell's centroid.
void move_to_centroids(std::span<const std::uint8_t> vectors, VqCodebook& codebook,
                       std::span<const std::uint32_t> indices) {
    const int d = codebook.dimension;
    const std::size_t size = static_cast<std::size_t>(codebook.size());
    // Integer sums are exact and independent of the order of the vectors; the only rounding is in
    // the final division.
    std::vector<std::int64_t> sums(size * static_cast<std::size_t>(d), 0);
    std::vector<std::int64_t> counts(size, 0);
    for (std::size_t v = 0; v < indices.size(); ++v) {
        const std::uint8_t* x = vectors.data() + v * static_cast<std::size_t>(d);
        std::int64_t* sum = sums.data() + static_cast<std::size_t>(indices[v]) * static_cast<std::size_t>(d);
        for (int i = 0; i < d; ++i) sum[i] += x[i];
        ++counts[indices[v]];
    }
    for (std::size_t j = 0; j < size; ++j) {
        // An empty cell would divide 0 by 0. Its codeword stays where it was, and vq_reseed can
        // move it later.
        if (counts[j] == 0) continue;
        for (int i = 0; i < d; ++i)
            codebook.codewords[j * static_cast<std::size_t>(d) + static_cast<std::size_t>(i)] =
                static_cast<double>(sums[j * static_cast<std::size_t>(d) + static_cast<std::size_t>(i)]) /
                static_cast<double>(counts[j]);
    }
}

// The vector numbers of every cell, each cell's in the training set's order:
// cell j's are members[starts[j] .. starts[j + 1]).
struct Cells {
    std::vector<std::uint32_t> members;
    // Holds one entry more than there are cells, so the last cell also has an end. An empty cell
    // has equal start and end.
    std::vector<std::size_t> starts;
};

// A counting sort by cell. Indices 1, 0, 1 with size 2 give starts 0, 1, 3 and members 1, 0, 2.
// Each index must be below size.
Cells cells_of(std::span<const std::uint32_t> indices, int size) {
    Cells cells;
    cells.starts.assign(static_cast<std::size_t>(size) + 1, 0);
    // Each count goes one place to the right, so the running sum below turns it into the start of
    // the following cell.
    for (const std::uint32_t j : indices) ++cells.starts[j + 1];
    for (std::size_t j = 1; j < cells.starts.size(); ++j) cells.starts[j] += cells.starts[j - 1];
    cells.members.resize(indices.size());
    std::vector<std::size_t> next(cells.starts.begin(), cells.starts.end() - 1);
    // Going through v in ascending order is what keeps each cell's members in training order.
    for (std::size_t v = 0; v < indices.size(); ++v) cells.members[next[indices[v]]++] = static_cast<std::uint32_t>(v);
    return cells;
}

// w = S v, b ascending from 0.0, and r = sqrt(sum of w[a]^2, a ascending).
double multiply(const std::vector<double>& S, const std::vector<double>& v, std::vector<double>& w) {
    const std::size_t d = v.size();
    double squares = 0.0;
    for (std::size_t a = 0; a < d; ++a) {
        double sum = 0.0;
        for (std::size_t b = 0; b < d; ++b) sum += S[a * d + b] * v[b];
        // w must be a different vector from v, since every row still reads the whole of v.
        w[a] = sum;
        squares += sum * sum;
    }
    return std::sqrt(squares);
}

// The dimension is checked first because later checks divide by it.
Result<void> check_training(std::span<const std::uint8_t> vectors, int dimension, int codebook_size) {
    if (dimension < 1 || dimension > 64) return Failure{"the vectors must have 1..64 components"};
    if (vectors.empty()) return Failure{"the training set holds no vectors"};
    if (vectors.size() % static_cast<std::size_t>(dimension) != 0)
        return Failure{"the training set is not a whole number of vectors of " + std::to_string(dimension) +
                       " components"};
    // Vector numbers are stored as 32-bit integers in the cells and assignments.
    if (vector_count(vectors, dimension) > std::numeric_limits<std::uint32_t>::max())
        return Failure{"the training set holds too many vectors"};
    bool power = false;
    // vq_train doubles the size and stops only on equality, so a size such as 12 would be stepped
    // over. Zero and negative sizes match no m and are refused as well.
    for (int m = 1; m <= 1024; m *= 2) power = power || codebook_size == m;
    if (!power) return Failure{"the codebook size must be a power of two, 1..1024"};
    return {};
}

}  // namespace

std::vector<double> vq_centroid(std::span<const std::uint8_t> vectors, int dimension,
                                std::span<const std::uint32_t> members) {
    std::vector<std::int64_t> sums(static_cast<std::size_t>(dimension), 0);
    for (const std::uint32_t v : members) {
        const std::uint8_t* x = vectors.data() + static_cast<std::size_t>(v) * static_cast<std::size_t>(dimension);
        for (int i = 0; i < dimension; ++i) sums[static_cast<std::size_t>(i)] += x[i];
    }
    std::vector<double> centroid(static_cast<std::size_t>(dimension), 0.0);
    // No members means a zero vector, not a division by zero.
    if (members.empty()) return centroid;
    for (std::size_t i = 0; i < centroid.size(); ++i)
        centroid[i] = static_cast<double>(sums[i]) / static_cast<double>(members.size());
    return centroid;
}

// Alternates assignment and centroid moves until the gain is small or pass_limit is reached. After
// an early stop, the codebook is the one refinement.last was measured against; after the limit,
// the codewords have moved once more since then.
VqRefinement vq_refine(std::span<const std::uint8_t> vectors, VqCodebook& codebook, VqSearchMethod method,
                       int pass_limit) {
    VqRefinement refinement;
    // Infinity keeps the first pass from stopping on a small gain, as there is nothing yet to
    // compare with.
    double previous = std::numeric_limits<double>::infinity();
    while (refinement.passes < pass_limit) {
        refinement.last = assign(vectors, codebook, method);
        ++refinement.passes;
        double total = 0.0;
        for (const double distance : refinement.last.distances) total += distance;
        refinement.distortion = total;
        // Stops when the gain is at most a thousandth of the total: from 1000.5 to 1000 stops,
        // from 1002 to 1000 goes on. A rise stops too. Zero needs its own test, because a drop
        // from a positive total to 0 would not pass the second one.
        if (total == 0.0 || previous - total <= 0.001 * total) break;
        previous = total;
        move_to_centroids(vectors, codebook, refinement.last.indices);
    }
    return refinement;
}

// Moves each empty cell's codeword onto the vector currently farthest from its codeword and
// returns how many moved. The assignment in last is not updated, so it is stale when the result is
// above zero.
int vq_reseed(std::span<const std::uint8_t> vectors, VqCodebook& codebook, const VqAssignment& last) {
    const int d = codebook.dimension;
    const int size = codebook.size();
    std::vector<bool> occupied(static_cast<std::size_t>(size), false);
    for (const std::uint32_t j : last.indices) occupied[j] = true;
    std::vector<double> distances;  // copied only once a cell turns out empty
    int reseeded = 0;
    for (int j = 0; j < size; ++j) {
        if (occupied[static_cast<std::size_t>(j)]) continue;
        if (distances.empty()) distances = last.distances;
        std::size_t farthest = 0;
        // The strict comparison gives ties to the lowest vector number.
        for (std::size_t v = 1; v < distances.size(); ++v)
            if (distances[v] > distances[farthest]) farthest = v;
        // If the largest distance is 0, every vector already sits on a codeword and another one
        // would gain nothing, so the remaining empty cells are left alone.
        if (distances.empty() || distances[farthest] == 0.0) break;
        double* c = codebook.codewords.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(d);
        const std::uint8_t* x = vectors.data() + farthest * static_cast<std::size_t>(d);
        for (int i = 0; i < d; ++i) c[i] = static_cast<double>(x[i]);
        // The new codeword counts at once, so the next empty cell looks for a vector that is far
        // from this one too.
        for (std::size_t v = 0; v < distances.size(); ++v)
            distances[v] = std::min(distances[v], vq_distance(vectors.data() + v * static_cast<std::size_t>(d), c, d));
        ++reseeded;
    }
    return reseeded;
}

// Finds the direction of greatest spread by power iteration on the covariance matrix. With no
// members, or when the iteration hits a zero product, the equal-component axis is returned and
// fallback is not cleared.
VqSplitAxis vq_split_axis(std::span<const std::uint8_t> vectors, std::span<const std::uint32_t> members,
                          std::span<const double> codeword) {
    const std::size_t d = codeword.size();
    // Gives the starting axis length 1: for d = 4 each component is 0.5.
    const double u = 1.0 / std::sqrt(static_cast<double>(d));
    VqSplitAxis split;
    split.axis.assign(d, u);
    if (members.empty()) return split;

    // The covariance about the codeword; S[a][b] and S[b][a] are the same
    // products, so the upper triangle is summed and mirrored.
    std::vector<double> S(d * d, 0.0), difference(d);
    for (const std::uint32_t m : members) {
        const std::uint8_t* x = vectors.data() + static_cast<std::size_t>(m) * d;
        for (std::size_t a = 0; a < d; ++a) difference[a] = static_cast<double>(x[a]) - codeword[a];
        for (std::size_t a = 0; a < d; ++a)
            for (std::size_t b = a; b < d; ++b) S[a * d + b] += difference[a] * difference[b];
    }
    const double n = static_cast<double>(members.size());
    for (std::size_t a = 0; a < d; ++a)
        for (std::size_t b = a; b < d; ++b) S[b * d + a] = S[a * d + b] = S[a * d + b] / n;

    std::vector<double> v(d, u), w(d);
    for (int iteration = 0; iteration < 16; ++iteration) {
        const double r = multiply(S, v, w);
        // Zero arises when all members equal the codeword, but also when the spread is at right
        // angles to the start: differences (1, -1) and (-1, 1) cancel against equal components.
        // Dividing by r would then give NaN.
        if (r == 0.0) return split;
        // Rescaling to length 1 keeps repeated products from overflowing or vanishing.
        for (std::size_t a = 0; a < d; ++a) v[a] = w[a] / r;
    }
    // For a unit v near the principal axis, the length of S v approximates the variance along it,
    // and its root the standard deviation. One-component members 10 and 14 about 12 give S = 4 and
    // spread 2, so vq_split places the halves at 10 and 14.
    split.spread = std::sqrt(multiply(S, v, w));
    split.axis = v;
    split.fallback = false;
    return split;
}

VqCodebook vq_split(std::span<const std::uint8_t> vectors, const VqCodebook& codebook,
                    std::span<const std::uint32_t> indices) {
    const int d = codebook.dimension;
    const int size = codebook.size();
    const Cells cells = cells_of(indices, size);
    VqCodebook grown;
    grown.dimension = d;
    grown.codewords.resize(codebook.codewords.size() * 2);
    for (int j = 0; j < size; ++j) {
        const std::span<const std::uint32_t> members(cells.members.data() + cells.starts[static_cast<std::size_t>(j)],
                                                     cells.starts[static_cast<std::size_t>(j) + 1] -
                                                         cells.starts[static_cast<std::size_t>(j)]);
        const std::span<const double> c = codebook.codeword(j);
        const VqSplitAxis split = vq_split_axis(vectors, members, c);
        // Codeword j becomes the neighbours 2j and 2j + 1. With a spread of 0 both equal the
        // parent.
        double* lower = grown.codewords.data() + static_cast<std::size_t>(2 * j) * static_cast<std::size_t>(d);
        double* upper = lower + d;
        for (int i = 0; i < d; ++i) {
            const double offset = split.spread * split.axis[static_cast<std::size_t>(i)];
            lower[i] = c[static_cast<std::size_t>(i)] - offset;
            upper[i] = c[static_cast<std::size_t>(i)] + offset;
        }
    }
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
            // Progress is asked before the work of each size, and a false answer discards
            // everything trained so far. An empty function is skipped.
            if (progress && !progress(size))
                return Failure{"the training was abandoned at codebook size " + std::to_string(size)};
            VqSizeFigures figures;
            figures.size = size;
            VqRefinement refinement = vq_refine(vectors, training.codebook, method);
            figures.passes = refinement.passes;
            figures.reseeded = vq_reseed(vectors, training.codebook, refinement.last);
            // Reseeding made the assignment stale, so another refinement replaces it before the
            // distortion is recorded and the cells are split. Its passes are added to the count.
            if (figures.reseeded > 0) {
                refinement = vq_refine(vectors, training.codebook, method);
                figures.passes += refinement.passes;
            }
            figures.distortion = refinement.distortion;
            training.sizes.push_back(figures);
            // Leaving before the split keeps the codebook at the requested size.
            if (size == codebook_size) break;
            training.codebook = vq_split(vectors, training.codebook, refinement.last.indices);
        }
        return training;
    } catch (const std::bad_alloc&) {
        return Failure{"not enough memory for the training"};
    }
}
