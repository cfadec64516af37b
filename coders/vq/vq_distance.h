// The squared distance between a training or image vector and a codeword,
// summed over the components in their order, as the full search and the
// training's reseeding both take it.
#pragma once

#include <cstdint>

inline double vq_distance(const std::uint8_t* x, const double* c, int dimension) {
    double sum = 0.0;
    for (int i = 0; i < dimension; ++i) {
        const double difference = static_cast<double>(x[i]) - c[i];
        sum += difference * difference;
    }
    return sum;
}
