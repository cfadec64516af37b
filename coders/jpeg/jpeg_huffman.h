// JPEG's Huffman tables (T.81 Annex C and K): a table as the file states it
// (BITS and HUFFVAL), the codes it defines, the standard tables of Annex K.3
// and K.5, and the optimal tables of Annex K.2 built from symbol counts.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

struct JpegHuffmanSpec {
    std::array<std::uint8_t, 16> bits{};  // bits[l - 1]: the number of codes of length l
    std::vector<std::uint8_t> values;     // HUFFVAL: the symbols in the order of their codes
    friend bool operator==(const JpegHuffmanSpec&, const JpegHuffmanSpec&) = default;
};

// The tables of T.81 Annex K.3 (luminance DC differences) and K.5 (luminance AC).
JpegHuffmanSpec jpeg_standard_dc_spec();
JpegHuffmanSpec jpeg_standard_ac_spec();

struct JpegHuffmanCode {
    std::uint16_t code = 0;
    std::uint8_t length = 0;  // 0: the symbol has no code
    friend bool operator==(const JpegHuffmanCode&, const JpegHuffmanCode&) = default;
};

// The codes in HUFFVAL's order: the sizes of Figure C.1 and the codes of
// Figure C.2 (each length's codes counting on from the last, shifted left by
// one bit per length step).
std::vector<JpegHuffmanCode> jpeg_code_list(const JpegHuffmanSpec& spec);

// Each symbol's code (Figure C.3); symbols the table does not list have length 0.
std::array<JpegHuffmanCode, 256> jpeg_symbol_codes(const JpegHuffmanSpec& spec);

// The optimal table for these counts of symbols 0..255, by T.81 Annex K.2:
// - Figure K.1: a reserved symbol 256 of count 1 joins them (so that no code
//   is all 1-bits); the two least frequent trees are merged until one is
//   left; among equal counts the larger symbol value is taken (256 included);
//   the merged tree carries the count and the value of V1, the least frequent.
// - Figure K.2: the number of codes of each length.
// - Figure K.3: lengths above 16 are removed from the longest one present
//   down, then the reserved symbol's code (one of the longest) is dropped.
// - Figure K.4: HUFFVAL lists the symbols by their code length before that
//   limiting, then by value.
// The counts are 64-bit: an image of 32767 x 32767 has 2^24 blocks.
JpegHuffmanSpec jpeg_optimal_spec(std::span<const std::uint64_t, 256> counts);
