/*
 * Turns Huffman tables between three forms: symbol counts, the counts-and-values form a DHT
 * stores, and the codes themselves. jpeg_optimal_spec builds a table from counts, the two standard
 * functions return fixed ones, and jpeg_code_list with jpeg_symbol_codes expands any of them into
 * codes for an encoder. The functions share no state.
 */
#include "jpeg_huffman.h"

#include <algorithm>

JpegHuffmanSpec jpeg_standard_dc_spec() {
    return {{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
}

JpegHuffmanSpec jpeg_standard_ac_spec() {
    return {{0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d},
            {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07,
             0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0,
             0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28,
             0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
             0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
             0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
             0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7,
             0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5,
             0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
             0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8,
             0xf9, 0xfa}};
}

// Codes of one length are consecutive, and the shift carries the next free code to the following
// length. Counts of 0, 1, 5, 1 give 00, then 010 to 110, then 1110.
std::vector<JpegHuffmanCode> jpeg_code_list(const JpegHuffmanSpec& spec) {
    std::vector<JpegHuffmanCode> codes;
    std::uint32_t code = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < spec.bits[std::size_t(length - 1)]; ++i)
            codes.push_back({std::uint16_t(code++), std::uint8_t(length)});
        code <<= 1;
    }
    return codes;
}

std::array<JpegHuffmanCode, 256> jpeg_symbol_codes(const JpegHuffmanSpec& spec) {
    std::array<JpegHuffmanCode, 256> by_symbol{};
    const std::vector<JpegHuffmanCode> codes = jpeg_code_list(spec);
    // Codes and values pair up by position, and the shorter list sets the end. If a symbol is
    // listed twice, its later code wins.
    for (std::size_t k = 0; k < codes.size() && k < spec.values.size(); ++k) by_symbol[spec.values[k]] = codes[k];
    return by_symbol;
}

JpegHuffmanSpec jpeg_optimal_spec(std::span<const std::uint64_t, 256> counts) {
    constexpr int symbols = 257;  // 0..255 and the reserved 256
    std::array<std::uint64_t, symbols> freq{};
    std::copy(counts.begin(), counts.end(), freq.begin());
    freq[256] = 1;
    // codesize[v] is the depth of symbol v in its tree. others[v] links to the next symbol of the
    // same tree, with -1 at the end, so a tree is a chain that starts at the symbol holding its
    // count.
    std::array<int, symbols> codesize{}, others;
    others.fill(-1);
    // The least frequent tree with a non-zero count other than `skip`; among
    // equal counts the one of larger value (the scan goes up and keeps ties).
    auto least = [&](int skip) {
        int found = -1;
        for (int v = 0; v < symbols; ++v)
            if (freq[std::size_t(v)] != 0 && v != skip && (found < 0 || freq[std::size_t(v)] <= freq[std::size_t(found)]))
                found = v;
        return found;
    };
    // With counts 3 for symbol 0 and 1 for symbol 1, the first pass merges 256 and 1, the second
    // adds 0. The sizes are then 1 for symbol 0 and 2 for symbols 1 and 256; dropping 256 leaves
    // the codes 0 and 10.
    for (;;) {
        int v1 = least(-1);
        int v2 = least(v1);
        if (v2 < 0) break;
        // The counts must move before the walks below, which advance v1 and v2 along their chains.
        // A zero count takes V2's tree out of the search.
        freq[std::size_t(v1)] += freq[std::size_t(v2)];
        freq[std::size_t(v2)] = 0;
        // Every symbol of both trees moves one level down; V2's chain joins V1's.
        ++codesize[std::size_t(v1)];
        while (others[std::size_t(v1)] >= 0) {
            v1 = others[std::size_t(v1)];
            ++codesize[std::size_t(v1)];
        }
        // v1 is now the last symbol of its chain, so the link loses nothing.
        others[std::size_t(v1)] = v2;
        ++codesize[std::size_t(v2)];
        while (others[std::size_t(v2)] >= 0) {
            v2 = others[std::size_t(v2)];
            ++codesize[std::size_t(v2)];
        }
    }
    // Code lengths can reach symbols - 1 before limiting.
    std::vector<std::uint64_t> bits(symbols + 1, 0);
    int longest = 0;
    for (int v = 0; v < symbols; ++v)
        if (codesize[std::size_t(v)] > 0) {
            ++bits[std::size_t(codesize[std::size_t(v)])];
            longest = std::max(longest, codesize[std::size_t(v)]);
        }
    // Figure K.3: two codes of the longest length give way to one a level up;
    // a shorter code becomes a prefix of two, one of them the freed one's sibling.
    for (int i = longest; i > 16; --i)
        while (bits[std::size_t(i)] > 0) {
            // With two codes of length 17 and one of 15, one code moves to 16 and the 15 splits
            // into two of 16, so three codes of 16 remain. The number of codes and the code space
            // they fill stay the same.
            int j = i - 2;
            while (bits[std::size_t(j)] == 0) --j;
            bits[std::size_t(i)] -= 2;
            bits[std::size_t(i - 1)] += 1;
            bits[std::size_t(j + 1)] += 2;
            bits[std::size_t(j)] -= 1;
        }
    int i = std::min(longest, 16);
    while (bits[std::size_t(i)] == 0) --i;
    bits[std::size_t(i)] -= 1;  // the reserved symbol's code
    JpegHuffmanSpec spec;
    for (int length = 1; length <= 16; ++length) spec.bits[std::size_t(length - 1)] = std::uint8_t(bits[std::size_t(length)]);
    // Runs to `longest`, not 16, because codesize still holds the lengths before limiting.
    // Stopping at 16 would lose symbols that the adjusted counts include.
    for (int length = 1; length <= longest; ++length)
        for (int v = 0; v < 256; ++v)
            if (codesize[std::size_t(v)] == length) spec.values.push_back(std::uint8_t(v));
    return spec;
}
