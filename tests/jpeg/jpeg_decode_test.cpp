#include "jpeg_decode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "bad_jpeg_files.h"
#include "block_dct.h"
#include "coder_paths.h"
#include "jpeg_huffman_decoder.h"
#include "memory_seam.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The good file of the bad-file table: block 1 holds q = 1 at DC and at the
// first AC position, block 2 a DC difference of 0 after a restart marker, so
// its DC is 0 only if the restart reset the prediction. Every t' is 8.
TEST(JpegDecode, ReadsTheHandMadeFileWithItsRestart) {
    const auto decoded = jpeg_decode(good_jpeg_file());
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    ASSERT_EQ(decoded->columns, 16);
    ASSERT_EQ(decoded->rows, 8);
    std::vector<double> coefficients(64, 0.0);
    coefficients[0] = 8.0;  // F'00
    coefficients[1] = 8.0;  // F'01: zigzag position 1 is row 0, column 1
    Bytes block1(64);
    dct_inverse_block(8, coefficients, block1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(decoded->pixels[std::size_t(y * 16 + x)], block1[std::size_t(y * 8 + x)]) << x << "," << y;
            EXPECT_EQ(decoded->pixels[std::size_t(y * 16 + 8 + x)], 128) << "block 2 at " << x << "," << y;
        }
}

TEST(JpegDecode, RefusesEveryBadFileWithItsMessage) {
    for (const BadJpeg& bad : bad_jpeg_files()) {
        const auto decoded = jpeg_decode(bad.bytes);
        if (decoded.ok()) {
            ADD_FAILURE() << bad.name << ": decoded";
            continue;
        }
        EXPECT_NE(decoded.error().find(bad.message), std::string::npos)
            << bad.name << ": \"" << decoded.error() << "\" does not say \"" << bad.message << "\"";
    }
}

TEST(JpegDecode, SaysSoWhenMemoryRunsOut) {
    set_memory_limit(1000);
    const auto decoded = jpeg_decode(good_jpeg_file());
    set_memory_limit(std::nullopt);
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error(), "not enough memory for a picture of 16 x 8");
}

// Blocks with a DC coefficient alone skip the transform: each of their pixels
// must be what the transform gives, on either path, for any F'00 a file can hold.
TEST(JpegDecode, FlatBlocksAreWhatTheTransformGives) {
    on_both_paths([] {
        std::vector<double> blocks;
        std::vector<double> dcs;
        for (int q = -2047; q <= 2047; q += 7)
            for (int t : {1, 3, 16, 255, 65535}) dcs.push_back(double(q) * t);
        for (double dc : dcs) {
            blocks.insert(blocks.end(), 64, 0.0);
            blocks[blocks.size() - 64] = dc;
        }
        Bytes pixels(blocks.size());
        dct_inverse_blocks(8, blocks, pixels);
        const double c00 = dct_basis(8)[0];
        for (std::size_t b = 0; b < dcs.size(); ++b) {
            const double r = std::round(c00 * (c00 * dcs[b]) + 128.0);
            const auto expected = std::uint8_t(std::clamp(r, 0.0, 255.0));
            for (std::size_t i = 0; i < 64; ++i) ASSERT_EQ(pixels[b * 64 + i], expected) << "F'00 = " << dcs[b];
        }
    });
}

// The inverse leaves out zero rows and trailing zero columns of F', as a
// decoder's blocks mostly have them: the bits must be those of the full sums.
TEST(DctInverseBlocks, SparseBlocksGiveTheBitsOfTheFullSums) {
    std::mt19937 random(20);
    std::vector<double> blocks;
    auto add_block = [&](auto fill) {
        const std::size_t at = blocks.size();
        blocks.insert(blocks.end(), 64, 0.0);
        fill(blocks.data() + at);
    };
    add_block([](double*) {});
    add_block([](double* b) { b[0] = -1000.0; });
    add_block([](double* b) { b[63] = 500.0; });
    add_block([](double* b) { b[8 * 3 + 5] = -0.0; b[8 * 7] = 37.0; });
    add_block([](double* b) { for (int u = 0; u < 8; ++u) b[8 * 4 + u] = 9.0 * (u - 3); });
    for (int i = 0; i < 2000; ++i)
        add_block([&](double* b) {
            // A corner of rows x columns with some coefficients set, the way quantisation leaves them.
            const int rows = int(random() % 9), columns = int(random() % 9);
            for (int v = 0; v < rows; ++v)
                for (int u = 0; u < columns; ++u)
                    if (random() % 3 == 0) b[v * 8 + u] = double(int(random() % 41) - 20) * double(1 + random() % 60);
        });
    on_both_paths([&] {
        Bytes fast(blocks.size());
        dct_inverse_blocks(8, blocks, fast);
        Bytes one(64);
        for (std::size_t b = 0; b < blocks.size() / 64; ++b) {
            dct_inverse_block(8, std::span<const double>(blocks).subspan(b * 64, 64), one);
            ASSERT_TRUE(std::equal(one.begin(), one.end(), fast.begin() + std::ptrdiff_t(b * 64))) << "block " << b;
        }
    });
}

TEST(JpegHuffman, CountsThatFitTheCodeSpace) {
    struct Case {
        std::vector<std::pair<int, int>> counts;  // (length, count)
        bool fits;
    };
    const Case cases[] = {
        {{{1, 1}}, true},                       // 0
        {{{1, 2}}, false},                      // 0, 1: the all-1 word
        {{{2, 3}}, true},                       // 00 01 10
        {{{2, 3}, {3, 1}}, true},               // and 110
        {{{2, 3}, {3, 2}}, false},              // and 110 111
        {{{16, 255}}, true},                    // 255 of 65536 words
        {{{8, 255}}, true},                     // all but 11111111
        {{{8, 255}, {9, 1}}, true},             // 111111110
        {{{8, 255}, {9, 2}}, false},
        {{{16, 200}, {15, 57}}, false},         // 257 values
    };
    for (const Case& c : cases) {
        std::array<std::uint8_t, 16> counts{};
        for (auto [length, count] : c.counts) counts[std::size_t(length - 1)] = std::uint8_t(count);
        EXPECT_EQ(check_huffman_counts(counts).ok(), c.fits) << "first length " << c.counts.front().first;
    }
}

}  // namespace
