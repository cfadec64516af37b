// The nearest-codeword searches.
#include <cstddef>

#include "vq.h"

namespace {

double distance(const std::uint8_t* x, const double* c, int dimension) {
    double sum = 0.0;
    for (int i = 0; i < dimension; ++i) {
        const double difference = static_cast<double>(x[i]) - c[i];
        sum += difference * difference;
    }
    return sum;
}

}  // namespace

VqAssignment vq_nearest_full(std::span<const std::uint8_t> vectors, const VqCodebook& codebook) {
    VqAssignment assignment;
    const int dimension = codebook.dimension;
    const int size = codebook.size();
    if (dimension == 0 || size == 0) return assignment;
    const std::size_t count = vectors.size() / static_cast<std::size_t>(dimension);
    assignment.indices.resize(count);
    assignment.distances.resize(count);
    for (std::size_t v = 0; v < count; ++v) {
        const std::uint8_t* x = vectors.data() + v * static_cast<std::size_t>(dimension);
        std::uint32_t best = 0;
        double best_distance = distance(x, codebook.codewords.data(), dimension);
        for (int j = 1; j < size; ++j) {
            const double d = distance(x, codebook.codewords.data() + static_cast<std::size_t>(j) * dimension, dimension);
            if (d < best_distance) {
                best_distance = d;
                best = static_cast<std::uint32_t>(j);
            }
        }
        assignment.indices[v] = best;
        assignment.distances[v] = best_distance;
    }
    return assignment;
}

VqAssignment vq_nearest(std::span<const std::uint8_t> vectors, const VqCodebook& codebook) {
    return vq_nearest_full(vectors, codebook);
}
