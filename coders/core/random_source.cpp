#include "random_source.h"

#include <ctime>

std::uint16_t calendar_seed() { return std::uint16_t(std::time(nullptr) & 0xFFFF); }

std::uint32_t RandomSource::advanced(std::uint32_t state, std::uint64_t draws) {
    // (a, c): the map of 2^k draws; (total_a, total_c): the draws taken so far.
    // All are powers of one map, so the order of composing them is free.
    std::uint32_t a = multiplier, c = increment;
    std::uint32_t total_a = 1, total_c = 0;
    for (; draws != 0; draws >>= 1) {
        if (draws & 1u) {
            total_a = a * total_a;
            total_c = a * total_c + c;
        }
        c = a * c + c;
        a = a * a;
    }
    return total_a * state + total_c;
}
