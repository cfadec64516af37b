// JPEG's symbols (T.81 F.1.2): each block's quantised values in zigzag order
// become a DC symbol and AC run/size symbols, each followed by extra bits.
//
// - A value's size category is the number of bits of its magnitude (0 for 0).
// - Its extra bits are the value itself when positive, value - 1 in that many
//   bits (its one's complement) when negative.
// - DC: the difference to the previous block's DC (0 before the first block),
//   sent as its category (the symbol) and the extra bits.
// - AC, positions 1..63: each non-zero value as the symbol (run << 4) | size,
//   run the zeros before it; a run of 16 or more is first cut by ZRL (0xF0,
//   sixteen zeros) for each whole 16; EOB (0x00) follows the last non-zero
//   value unless it stands at position 63 (or ends the block of zeros alone).
#pragma once

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

inline constexpr std::uint8_t jpeg_zrl = 0xF0;
inline constexpr std::uint8_t jpeg_eob = 0x00;

inline int jpeg_size_category(int value) { return std::bit_width(unsigned(std::abs(value))); }

// value in `category` bits: the value, or value - 1 when negative, masked.
inline std::uint32_t jpeg_extra_bits(int value, int category) {
    const int sign = value >> 31;  // -1 for a negative value, else 0
    return std::uint32_t(value + sign) & ((std::uint32_t(1) << category) - 1);
}

// One coded symbol and the extra bits that follow it.
struct JpegSymbol {
    std::uint8_t symbol = 0;
    std::uint8_t extra_length = 0;
    std::uint16_t extra_bits = 0;
    friend bool operator==(const JpegSymbol&, const JpegSymbol&) = default;
};

inline JpegSymbol jpeg_value_symbol(int run, int value) {
    const int category = jpeg_size_category(value);
    return {std::uint8_t((run << 4) | category), std::uint8_t(category),
            std::uint16_t(jpeg_extra_bits(value, category))};
}

// Bit k set where the value at zigzag position k is not 0.
inline std::uint64_t jpeg_nonzero_mask(const std::int16_t* zigzag) {
    std::uint64_t mask = 0;
    for (int k = 0; k < 64; ++k) mask |= std::uint64_t(zigzag[k] != 0) << k;
    return mask;
}

// Hands one block's symbols in order to sink.dc(JpegSymbol) (once) and
// sink.ac(JpegSymbol). `zigzag` holds the block's 64 quantised values in
// zigzag order and `nonzero` their jpeg_nonzero_mask (the quantiser makes
// both at once); `previous_dc` is the DC value of the block before (0 for the
// first). A run of zeros costs one count of trailing zeros in the mask.
template <class Sink>
inline void jpeg_block_symbols(const std::int16_t* zigzag, std::uint64_t nonzero, int previous_dc, Sink& sink) {
    sink.dc(jpeg_value_symbol(0, int(zigzag[0]) - previous_dc));
    nonzero &= ~std::uint64_t(1);
    int last = 0;  // the position of the last value sent
    while (nonzero != 0) {
        const int k = std::countr_zero(nonzero);
        nonzero &= nonzero - 1;
        int run = k - last - 1;
        for (; run >= 16; run -= 16) sink.ac(JpegSymbol{jpeg_zrl, 0, 0});
        sink.ac(jpeg_value_symbol(run, zigzag[k]));
        last = k;
    }
    if (last != 63) sink.ac(JpegSymbol{jpeg_eob, 0, 0});
}

// The same symbols as a list, the DC symbol first: for showing a block's
// coding step by step.
std::vector<JpegSymbol> jpeg_block_symbol_list(std::span<const std::int16_t, 64> zigzag, int previous_dc);
