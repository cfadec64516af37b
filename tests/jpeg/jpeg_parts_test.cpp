// The encoder's parts one at a time: table scaling, symbols, Huffman tables
// (standard and Annex K.2) and the bit writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <cmath>
#include <vector>

#include "block_dct.h"
#include "coder_paths.h"
#include "jpeg_bit_writer.h"
#include "jpeg_huffman.h"
#include "jpeg_quantise.h"
#include "jpeg_symbols.h"
#include "jpeg_tables.h"
#include "jpeg_zigzag.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(JpegTables, QualityScalesTheLuminanceTable) {
    // Entries at natural positions 0 (16), 1 (11), 53 (121, the largest) and 63 (99).
    struct Case {
        int quality, scale;
        std::array<int, 4> entries;
    };
    const Case cases[] = {
        {1, 5000, {255, 255, 255, 255}},  // every t 50 >= 500: all limited to 255
        {10, 500, {80, 55, 255, 255}},    // 121 * 5 = 605 and 99 * 5 = 495 exceed 255
        {50, 100, {16, 11, 121, 99}},     // the table itself
        {75, 50, {8, 6, 61, 50}},         // (t 50 + 50) / 100 = (t + 1) / 2
        {100, 0, {1, 1, 1, 1}},           // (0 + 50) / 100 = 0, limited to 1
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jpeg_quality_scale(c.quality), c.scale) << c.quality;
        const auto table = jpeg_scaled_table(c.quality);
        const std::array<int, 4> got{table[0], table[1], table[53], table[63]};
        EXPECT_EQ(got, c.entries) << c.quality;
        for (int i = 0; i < 64; ++i) {
            const int expected = std::clamp((jpeg_luminance_table[std::size_t(i)] * c.scale + 50) / 100, 1, 255);
            ASSERT_EQ(table[std::size_t(i)], expected) << c.quality << " at " << i;
        }
    }
}

TEST(JpegQuantise, RoundsTheQuotientHalvesAwayFromZeroIntoZigzagOrder) {
    const std::vector<int> zigzag = dct_zigzag(8);
    for (std::size_t k = 0; k < 64; ++k) ASSERT_EQ(jpeg_zigzag_order[k], zigzag[k]) << k;
    // Quotients on and a hair beside the halves of both signs, zeros of both
    // signs, the largest magnitudes, and values of every kind between.
    const auto table = jpeg_scaled_table(60);
    double divisors[64];
    for (std::size_t i = 0; i < 64; ++i) divisors[i] = double(table[i]);
    std::vector<double> f;
    std::mt19937 random(64);
    for (int b = 0; b < 40; ++b)
        for (std::size_t i = 0; i < 64; ++i) {
            const double t = divisors[i], half = (double(int(random() % 40)) - 20.0 + 0.5) * t;
            switch ((b + int(i)) % 8) {
                case 0: f.push_back(half); break;
                case 1: f.push_back(std::nextafter(half, 0.0)); break;
                case 2: f.push_back(std::nextafter(half, 2 * half)); break;
                case 3: f.push_back(b % 2 ? 0.0 : -0.0); break;
                case 4: f.push_back(b % 2 ? 1024.0 : -1024.0); break;
                default: f.push_back((double(random()) / 4294967296.0 - 0.5) * 2048.0 / double(1 + b % 5)); break;
            }
        }
    const std::size_t blocks = f.size() / 64;
    on_both_paths([&] {
        std::vector<std::int16_t> q(f.size());
        std::vector<std::uint64_t> masks(blocks);
        jpeg_quantise_blocks(f, divisors, q, masks);
        for (std::size_t b = 0; b < blocks; ++b) {
            std::uint64_t mask = 0;
            for (std::size_t k = 0; k < 64; ++k) {
                const std::size_t i = jpeg_zigzag_order[k];
                const double exact = std::round(f[b * 64 + i] / divisors[i]);
                ASSERT_EQ(q[b * 64 + k], exact) << "block " << b << " at " << i << ": " << f[b * 64 + i];
                if (exact != 0) mask |= std::uint64_t(1) << k;
            }
            ASSERT_EQ(masks[b], mask) << b;
        }
    });
}

TEST(JpegSymbols, CategoryAndExtraBits) {
    struct Case {
        int value, category;
        unsigned extra;
    };
    const Case cases[] = {{0, 0, 0},        {1, 1, 1},      {-1, 1, 0},       {2, 2, 2},          {-2, 2, 1},
                          {-3, 2, 0},       {7, 3, 7},      {-8, 4, 7},       {1023, 10, 1023},   {-1023, 10, 0},
                          {-1024, 11, 1023}, {2047, 11, 2047}, {-2047, 11, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(jpeg_size_category(c.value), c.category) << c.value;
        EXPECT_EQ(jpeg_extra_bits(c.value, c.category), c.extra) << c.value;
    }
}

std::vector<JpegSymbol> symbols_of(const std::vector<std::pair<int, int>>& values, int previous_dc) {
    std::array<std::int16_t, 64> zigzag{};
    for (const auto& [k, v] : values) zigzag[std::size_t(k)] = std::int16_t(v);
    return jpeg_block_symbol_list(zigzag, previous_dc);
}

TEST(JpegSymbols, HandMadeBlocks) {
    const JpegSymbol zrl{0xF0, 0, 0}, eob{0x00, 0, 0};
    // DC -5 after 3: difference -8, category 4, extra bits -9 in 4 bits = 0111.
    // AC 1 at 1, -1 at 2, then 17 zeros and 3 at 20 (ZRL, then run 1 size 2);
    // -1023 at 63 after 42 zeros (two ZRLs, run 10 size 10): no EOB.
    EXPECT_EQ(symbols_of({{0, -5}, {1, 1}, {2, -1}, {20, 3}, {63, -1023}}, 3),
              (std::vector<JpegSymbol>{{0x04, 4, 7}, {0x01, 1, 1}, {0x01, 1, 0}, zrl, {0x12, 2, 3}, zrl, zrl,
                                       {0xAA, 10, 0}}));
    // The last value at 62: EOB after it. A run of exactly 16 zeros: ZRL and run 0;
    // a run of 15: no ZRL.
    EXPECT_EQ(symbols_of({{0, 7}, {17, -2}, {33, 5}, {62, 1}}, 7),
              (std::vector<JpegSymbol>{{0x00, 0, 0}, zrl, {0x02, 2, 1}, {0xF3, 3, 5}, zrl, {0xC1, 1, 1}, eob}));
    // Only a DC value: EOB at once. Only the 64th AC value: three ZRLs, run 14.
    EXPECT_EQ(symbols_of({{0, -2047}}, 0), (std::vector<JpegSymbol>{{0x0B, 11, 0}, eob}));
    EXPECT_EQ(symbols_of({{63, 2}}, 0), (std::vector<JpegSymbol>{{0x00, 0, 0}, zrl, zrl, zrl, {0xE2, 2, 2}}));
}

TEST(JpegHuffman, StandardTablesGiveTheirKnownCodes) {
    const auto dc = jpeg_symbol_codes(jpeg_standard_dc_spec());
    // Table K.3: category 0 is 00, 1..5 are 010..110, 6 is 1110, 11 is nine 1s.
    EXPECT_EQ(dc[0], (JpegHuffmanCode{0b00, 2}));
    EXPECT_EQ(dc[1], (JpegHuffmanCode{0b010, 3}));
    EXPECT_EQ(dc[5], (JpegHuffmanCode{0b110, 3}));
    EXPECT_EQ(dc[6], (JpegHuffmanCode{0b1110, 4}));
    EXPECT_EQ(dc[11], (JpegHuffmanCode{0b111111110, 9}));
    EXPECT_EQ(dc[12].length, 0);
    const auto ac = jpeg_symbol_codes(jpeg_standard_ac_spec());
    // Table K.5: EOB 1010, 0/1 00, 0/2 01, ZRL 11111111001, 15/10 sixteen bits 1111111111111110.
    EXPECT_EQ(ac[0x00], (JpegHuffmanCode{0b1010, 4}));
    EXPECT_EQ(ac[0x01], (JpegHuffmanCode{0b00, 2}));
    EXPECT_EQ(ac[0x02], (JpegHuffmanCode{0b01, 2}));
    EXPECT_EQ(ac[0xF0], (JpegHuffmanCode{0b11111111001, 11}));
    EXPECT_EQ(ac[0xFA], (JpegHuffmanCode{0xFFFE, 16}));
    EXPECT_EQ(jpeg_standard_ac_spec().values.size(), 162u);
}

JpegHuffmanSpec optimal(const std::vector<std::pair<int, std::uint64_t>>& counts) {
    std::array<std::uint64_t, 256> table{};
    for (const auto& [symbol, count] : counts) table[std::size_t(symbol)] = count;
    return jpeg_optimal_spec(table);
}

JpegHuffmanSpec spec_of(std::vector<int> lengths, std::vector<std::uint8_t> values) {
    JpegHuffmanSpec spec;
    for (int l : lengths) ++spec.bits[std::size_t(l - 1)];
    spec.values = std::move(values);
    return spec;
}

TEST(JpegHuffman, OptimalTablesByAnnexK2) {
    // Counts 0x00: 4, 0x01: 2, 0x02: 1, 0x11: 1 and the reserved 256: 1.
    // Merges (V1 the least, ties to the larger value):
    //   256 (1) + 0x11 (1)           -> tree 256 of 2; sizes 256: 1, 0x11: 1
    //   0x02 (1) + tree 256 (2)      -> tree 0x02 of 3 (256 beats 0x01 at 2)
    //   0x01 (2) + tree 0x02 (3)     -> tree 0x01 of 5
    //   0x00 (4) + tree 0x01 (5)     -> one tree
    // Sizes 0x00: 1, 0x01: 2, 0x02: 3, 0x11: 4, 256: 4; BITS 1, 1, 1, 2, and
    // dropping the reserved code leaves 1, 1, 1, 1: codes 0, 10, 110, 1110.
    const JpegHuffmanSpec small = optimal({{0x00, 4}, {0x01, 2}, {0x02, 1}, {0x11, 1}});
    EXPECT_EQ(small, spec_of({1, 2, 3, 4}, {0x00, 0x01, 0x02, 0x11}));

    // Counts that need all 64 bits: 0x00 of 2^32 + 1 (1 when cut to 32 bits).
    //   256 (1) + 0x01 (2) -> 3; tree 256 (3) + 0x02 (3), the tie to 256 -> 6;
    //   tree 256 (6) + 0x00. Sizes 0x00: 1, 0x02: 2, 0x01: 3, 256: 3.
    const JpegHuffmanSpec wide = optimal({{0x00, (std::uint64_t(1) << 32) + 1}, {0x01, 2}, {0x02, 3}});
    EXPECT_EQ(wide, spec_of({1, 2, 3}, {0x00, 0x02, 0x01}));

    // One symbol alone: it and the reserved one get one bit each; the reserved goes.
    EXPECT_EQ(optimal({{0x07, 100}}), spec_of({1}, {0x07}));
}

TEST(JpegHuffman, OptimalLengthsLimitedToSixteen) {
    // Symbol k of count 2^k (k = 0..17) and the reserved 256 of count 1: each
    // merge takes the growing tree 256 (the larger value at every tie) and the
    // next symbol, a chain. Sizes: symbol 17: 1, 16: 2, ..., 1: 17, 0 and 256: 18.
    // BITS 1 each for 1..17, 2 at 18. Figure K.3:
    //   I = 18, J = 16: BITS[18] 0, BITS[17] 1 + 1 + 2 = 4, BITS[16] 0
    //   I = 17, J = 15: BITS[17] 2, BITS[16] 1 + 2 = 3, BITS[15] 0
    //   I = 17, J = 14: BITS[17] 0, BITS[16] 4, BITS[15] 2, BITS[14] 0
    // then the reserved code leaves BITS[16] = 3: 1 each for 1..13, 2 at 15, 3 at 16.
    // HUFFVAL by the sizes before limiting: 17, 16, ..., 0.
    std::vector<std::pair<int, std::uint64_t>> counts;
    for (int k = 0; k <= 17; ++k) counts.emplace_back(k, std::uint64_t(1) << k);
    const JpegHuffmanSpec spec = optimal(counts);
    std::vector<int> lengths{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 15, 16, 16, 16};
    std::vector<std::uint8_t> values;
    for (int k = 17; k >= 0; --k) values.push_back(std::uint8_t(k));
    EXPECT_EQ(spec, spec_of(lengths, values));
    // No code is all 1-bits.
    for (const JpegHuffmanCode& c : jpeg_code_list(spec)) EXPECT_NE(c.code, (1u << c.length) - 1);
}

// The bits one by one, each output byte of 0xFF followed by 0x00.
Bytes plain_bits(const std::vector<std::pair<std::uint32_t, int>>& puts) {
    std::vector<bool> bits;
    for (const auto& [value, length] : puts)
        for (int i = length - 1; i >= 0; --i) bits.push_back((value >> i) & 1);
    while (bits.size() % 8 != 0) bits.push_back(true);
    Bytes out;
    for (std::size_t i = 0; i < bits.size(); i += 8) {
        int byte = 0;
        for (std::size_t j = 0; j < 8; ++j) byte = byte * 2 + int(bits[i + j]);
        out.push_back(std::uint8_t(byte));
        if (byte == 0xFF) out.push_back(0);
    }
    return out;
}

Bytes written(const std::vector<std::pair<std::uint32_t, int>>& puts, const Bytes& before = {}) {
    Bytes out = before;
    JpegBitWriter writer(out);
    for (const auto& [value, length] : puts) writer.put(value, length);
    writer.finish();
    return out;
}

TEST(JpegBitWriter, StuffsEveryFfAndFillsWithOnes) {
    struct Case {
        std::vector<std::pair<std::uint32_t, int>> puts;
        Bytes bytes;
    };
    const Case cases[] = {
        {{}, {}},
        {{{0b101, 3}}, {0xBF}},                     // filled with five 1s
        {{{0xFF, 8}}, {0xFF, 0x00}},                // a whole 0xFF
        {{{0x7F, 7}}, {0xFF, 0x00}},                // the fill completes an 0xFF
        {{{0x0F, 4}, {0xF0, 8}, {0, 4}}, {0xFF, 0x00, 0x00}},  // 0xFF across two puts
        {{{0x12, 8}, {0x3456, 16}}, {0x12, 0x34, 0x56}},
    };
    for (const Case& c : cases) EXPECT_EQ(written(c.puts), c.bytes);
    // What the buffer held before stays in front.
    EXPECT_EQ(written({{0xFF, 8}}, {0xFF, 0xD8}), (Bytes{0xFF, 0xD8, 0xFF, 0x00}));
}

TEST(JpegBitWriter, LongRunsMatchBitByBit) {
    // Lengths 1..27 (a code and its extra bits), values rich in 1-bits so that
    // many 0xFF bytes fall anywhere in the 64-bit register.
    std::mt19937 random(20);
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<std::pair<std::uint32_t, int>> puts;
        for (int i = 0; i < 2000; ++i) {
            const int length = 1 + int(random() % 27);
            std::uint32_t value = std::uint32_t(random()) | (trial % 2 ? std::uint32_t(random()) : 0xFFFFFFFFu);
            if (random() % 4 == 0) value = 0;
            puts.emplace_back(value & ((1u << length) - 1), length);
        }
        ASSERT_EQ(written(puts), plain_bits(puts)) << trial;
    }
    std::vector<std::pair<std::uint32_t, int>> ones(100, {0xFFFF, 16});
    EXPECT_EQ(written(ones), plain_bits(ones));
}

}  // namespace
