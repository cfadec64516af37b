// Huffman decoding tables of a JPEG file, built from a DHT's BITS (the count
// of codes of each length 1..16) and HUFFVAL (the values in code order) by
// T.81 Annex C and F.2.2.3: a lookahead table for the codes of up to
// `lookahead_bits` bits and, for longer ones, the largest code of each length.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "jpeg_huffman.h"
#include "result.h"

// Whether the counts give a code at all: at most 256 values, and no length
// overflows the code space (the all-1-bits word of each length stays a
// prefix of longer codes). The failure says which.
Result<void> check_huffman_counts(std::span<const std::uint8_t, 16> counts);

struct HuffmanDecoder {
    static constexpr int lookahead_bits = 10;
    // For each lookahead_bits-bit window: (code length << 8) | value, or 0
    // when no code of lookahead_bits bits or fewer begins it.
    std::array<std::uint16_t, 1 << lookahead_bits> fast{};
    // For each length l, the largest code of length l (-1 when there is none)
    // and the offset that turns a code of length l into its index in values.
    std::array<std::int32_t, 17> max_code{};
    std::array<std::int32_t, 17> value_offset{};
    std::array<std::uint8_t, 256> values{};
};

// The tables of a spec whose counts pass check_huffman_counts.
HuffmanDecoder build_huffman_decoder(const JpegHuffmanSpec& spec);
