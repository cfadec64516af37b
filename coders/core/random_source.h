// The random source of the coders: a linear congruential generator with a
// 32-bit state. A draw sets state = state * 22695477 + 1 (mod 2^32) and gives
// bits 16..30 of the new state, 0 to 32767. The state is 1 when a program
// starts; a coding run that simulates channel errors seeds it with the low 16
// bits of the calendar time in seconds.
#pragma once

#include <cstdint>
#include <functional>

class RandomSource {
public:
    static constexpr std::uint32_t multiplier = 22695477u;
    static constexpr std::uint32_t increment = 1u;

    int draw() {
        state_ = state_ * multiplier + increment;
        return int((state_ >> 16) & 0x7FFFu);
    }
    void seed(std::uint16_t seed) { state_ = seed; }
    std::uint32_t state() const { return state_; }
    void set_state(std::uint32_t state) { state_ = state; }

    // Moves on by `draws` draws without making them, in O(log draws): one
    // draw is the map s -> m s + 1 (mod 2^32), and its powers are found by
    // squaring. The period is 2^32, so 2^32 draws leave the state as it was.
    void advance(std::uint64_t draws) { state_ = advanced(state_, draws); }
    static std::uint32_t advanced(std::uint32_t state, std::uint64_t draws);

private:
    std::uint32_t state_ = 1;
};

// Where a run gets its seed from: the calendar time in a program, a fixed
// number in a test or a tool.
using SeedSource = std::function<std::uint16_t()>;

// The low 16 bits of the calendar time in seconds.
std::uint16_t calendar_seed();
