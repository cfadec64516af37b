/*
 * Checks that a table's code counts form a usable prefix code, and expands such a table into the
 * arrays a decoder looks codes up in. The check must pass before the build, which indexes by code
 * without testing it.
 */
#include "jpeg_huffman_decoder.h"

Result<void> check_huffman_counts(std::span<const std::uint8_t, 16> counts) {
    int total = 0;
    for (std::uint8_t c : counts) total += c;
    if (total > 256) return Failure{"a Huffman table holds " + std::to_string(total) + " values; at most 256 fit"};
    // The next free code at each length must stay below 2^length: reaching it
    // would spend the all-1-bits word.
    std::int64_t code = 0;
    for (int length = 1; length <= 16; ++length) {
        code += counts[std::size_t(length - 1)];
        // Two codes of length 1 bring code to 2, which is not below 2, and fail. One of length 1
        // and one of length 2 reach 3, below 4, and pass.
        if (counts[std::size_t(length - 1)] != 0 && code >= (std::int64_t(1) << length))
            return Failure{"a Huffman table's counts overflow the code space at length " + std::to_string(length)};
        code <<= 1;
    }
    return {};
}

HuffmanDecoder build_huffman_decoder(const JpegHuffmanSpec& spec) {
    HuffmanDecoder d;
    for (std::size_t i = 0; i < spec.values.size() && i < d.values.size(); ++i) d.values[i] = spec.values[i];
    std::int32_t code = 0;
    int index = 0;
    for (int length = 1; length <= 16; ++length) {
        const int count = spec.bits[std::size_t(length - 1)];
        // For counts 0, 1, 5, length 3 starts at code 2 and index 1, so the offset is -1 and code
        // 010 finds values[1].
        d.value_offset[std::size_t(length)] = index - code;
        for (int i = 0; i < count; ++i, ++index, ++code)
            if (length <= HuffmanDecoder::lookahead_bits) {
                // Every window that begins with this code.
                const int spare = HuffmanDecoder::lookahead_bits - length;
                // The length is at least 1, so an entry is never 0, the mark of an empty window.
                const std::uint16_t entry = std::uint16_t((length << 8) | d.values[std::size_t(index)]);
                for (int fill = 0; fill < (1 << spare); ++fill) d.fast[std::size_t((code << spare) | fill)] = entry;
            }
        // code has moved one past the last of this length.
        d.max_code[std::size_t(length)] = count == 0 ? -1 : code - 1;
        code <<= 1;
    }
    return d;
}
