// The whole encoder: its refusals, the file's markers read back field by
// field, and the coded data against the definition written out plainly.
#include "jpeg_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "block_dct.h"
#include "coder_paths.h"
#include "jpeg_huffman.h"
#include "jpeg_tables.h"
#include "tov_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(JpegEncode, RefusesWhatItDoesNotTake) {
    const Bytes pixel{0};
    EXPECT_FALSE(check_jpeg_options({0, false}));
    EXPECT_FALSE(check_jpeg_options({101, false}));
    EXPECT_TRUE(check_jpeg_options({1, true}));
    EXPECT_TRUE(check_jpeg_options({100, false}));
    EXPECT_NE(jpeg_encode({pixel, 1, 1}, {0, false}).error().find("quality"), std::string::npos);
    EXPECT_FALSE(jpeg_encode({pixel, 0, 1}, {}));
    EXPECT_FALSE(jpeg_encode({pixel, 1, 32768}, {}));
    EXPECT_FALSE(jpeg_encode({pixel, 2, 1}, {}));  // the span is not 2 x 1
}

// Reads a file's segments in order: the marker and its payload (empty for SOI
// and EOI), and the coded data after SOS.
struct Segment {
    int marker;
    Bytes payload;
};
struct ReadBack {
    std::vector<Segment> segments;
    Bytes data;
};

int be16(const Bytes& b, std::size_t at) { return b[at] << 8 | b[at + 1]; }

ReadBack read_back(const Bytes& file) {
    ReadBack r;
    std::size_t at = 0;
    while (at + 2 <= file.size()) {
        EXPECT_EQ(file[at], 0xFF) << "at " << at;
        const int marker = file[at + 1];
        at += 2;
        if (marker == 0xD8 || marker == 0xD9) {
            r.segments.push_back({marker, {}});
            continue;
        }
        const std::size_t length = std::size_t(be16(file, at));
        r.segments.push_back({marker, Bytes(file.begin() + long(at + 2), file.begin() + long(at + length))});
        at += length;
        if (marker == 0xDA) {
            // The data runs to the EOI that ends the file.
            r.data.assign(file.begin() + long(at), file.end() - 2);
            at = file.size() - 2;
        }
    }
    return r;
}

Bytes payload_of_dht(const JpegHuffmanSpec& spec, int table_class) {
    Bytes b(1 + spec.bits.size() + spec.values.size());
    b[0] = std::uint8_t(table_class << 4);
    std::copy(spec.bits.begin(), spec.bits.end(), b.begin() + 1);
    std::copy(spec.values.begin(), spec.values.end(), b.begin() + 1 + long(spec.bits.size()));
    return b;
}

void expect_layout(const Bytes& file, int columns, int rows, int quality, const JpegHuffmanSpec& dc,
                   const JpegHuffmanSpec& ac) {
    const ReadBack r = read_back(file);
    ASSERT_EQ(r.segments.size(), 8u);
    const int order[] = {0xD8, 0xE0, 0xDB, 0xC0, 0xC4, 0xC4, 0xDA, 0xD9};
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(r.segments[i].marker, order[i]) << i;
    // APP0: "JFIF\0", version 1.01, units 0, density 1 x 1, no thumbnail.
    EXPECT_EQ(r.segments[1].payload, (Bytes{'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}));
    // DQT: 8-bit table 0, the scaled table in zigzag order.
    const Bytes& dqt = r.segments[2].payload;
    ASSERT_EQ(dqt.size(), 65u);
    EXPECT_EQ(dqt[0], 0);
    const auto table = jpeg_scaled_table(quality);
    const std::vector<int> zigzag = dct_zigzag(8);
    for (std::size_t k = 0; k < 64; ++k) EXPECT_EQ(dqt[1 + k], table[std::size_t(zigzag[k])]) << k;
    // SOF0: precision 8, rows, columns, one component id 1, sampling 1 x 1, table 0.
    const Bytes& sof = r.segments[3].payload;
    ASSERT_EQ(sof.size(), 9u);
    EXPECT_EQ(sof[0], 8);
    EXPECT_EQ(be16(sof, 1), rows);
    EXPECT_EQ(be16(sof, 3), columns);
    EXPECT_EQ(Bytes(sof.begin() + 5, sof.end()), (Bytes{1, 1, 0x11, 0}));
    EXPECT_EQ(r.segments[4].payload, payload_of_dht(dc, 0));
    EXPECT_EQ(r.segments[5].payload, payload_of_dht(ac, 1));
    // SOS: one component id 1, tables 0 and 0, Ss 0, Se 63, Ah Al 0.
    EXPECT_EQ(r.segments[6].payload, (Bytes{1, 1, 0x00, 0, 63, 0}));
    // Inside the data every 0xFF is a stuffed one.
    for (std::size_t i = 0; i < r.data.size(); ++i)
        if (r.data[i] == 0xFF) {
            ASSERT_LT(i + 1, r.data.size());
            EXPECT_EQ(r.data[i + 1], 0x00) << i;
        }
}

TEST(JpegEncode, MarkerLayoutOfOneByOne) {
    // One pixel of 200: f = 72, F = 576 at DC only; at Q 50 t' = 16, q = 36:
    // DC category 6 (K.3 code 1110) and 100100, then EOB (1010); 14 bits and
    // two 1s of filling: 11101001 00101011.
    const Bytes pixel{200};
    on_both_paths([&] {
        const auto file = jpeg_encode({pixel, 1, 1}, {50, false});
        ASSERT_TRUE(file) << file.error();
        expect_layout(*file, 1, 1, 50, jpeg_standard_dc_spec(), jpeg_standard_ac_spec());
        EXPECT_EQ(read_back(*file).data, (Bytes{0xE9, 0x2B}));
    });
}

TEST(JpegEncode, MarkerLayoutOfNineBySeventeen) {
    Bytes image(9 * 17);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 9; ++x) image[std::size_t(y * 9 + x)] = std::uint8_t(x * 25 + y * 7);
    for (bool optimised : {false, true}) {
        const auto file = jpeg_encode({image, 9, 17}, {75, optimised});
        ASSERT_TRUE(file) << file.error();
        const ReadBack r = read_back(*file);
        ASSERT_GE(r.segments.size(), 6u);
        // The tables the file states, to be the standard ones or an optimal pair.
        auto spec_at = [&](std::size_t i) {
            const Bytes& p = r.segments[i].payload;
            JpegHuffmanSpec s;
            std::copy(p.begin() + 1, p.begin() + 17, s.bits.begin());
            s.values.assign(p.begin() + 17, p.end());
            return s;
        };
        if (!optimised) {
            expect_layout(*file, 9, 17, 75, jpeg_standard_dc_spec(), jpeg_standard_ac_spec());
        } else {
            expect_layout(*file, 9, 17, 75, spec_at(4), spec_at(5));
            // Six blocks: at most 6 DC categories, and the optimal table lists few values.
            EXPECT_LE(spec_at(4).values.size(), 6u);
            EXPECT_NE(spec_at(5), jpeg_standard_ac_spec());
        }
    }
}

// The encoder's coded data as the definition reads, with nothing shared but
// the tables and codes already tested: edge-replicated blocks, the
// single-block transform, C's round, the zigzag walked along the
// anti-diagonals, symbols by counting zeros, and bits one at a time.
Bytes reference_data(const Bytes& image, int columns, int rows, int quality, const JpegHuffmanSpec& dc_spec,
                     const JpegHuffmanSpec& ac_spec) {
    const auto table = jpeg_scaled_table(quality);
    const auto dc_codes = jpeg_symbol_codes(dc_spec), ac_codes = jpeg_symbol_codes(ac_spec);
    std::vector<int> zigzag;
    for (int s = 0; s <= 14; ++s)
        for (int i = 0; i < 8; ++i) {
            const int v = s % 2 == 1 ? i : 7 - i, u = s - v;
            if (u >= 0 && u < 8) zigzag.push_back(v * 8 + u);
        }
    std::vector<bool> bits;
    auto put = [&](unsigned value, int length) {
        for (int i = length - 1; i >= 0; --i) bits.push_back((value >> i) & 1);
    };
    auto put_value = [&](const JpegHuffmanCode& code, int value) {
        int category = 0;
        while ((1 << category) <= std::abs(value)) ++category;
        ASSERT_GT(code.length, 0);
        put(code.code, code.length);
        put(unsigned(value < 0 ? value - 1 : value) & ((1u << category) - 1), category);
    };
    int previous = 0;
    for (int by = 0; by * 8 < rows; ++by)
        for (int bx = 0; bx * 8 < columns; ++bx) {
            Bytes block(64);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    block[std::size_t(y * 8 + x)] =
                        image[std::size_t(std::min(by * 8 + y, rows - 1) * columns + std::min(bx * 8 + x, columns - 1))];
            std::vector<double> f(64);
            dct_forward_block(8, block, f);
            std::vector<int> q(64);
            for (int k = 0; k < 64; ++k) {
                const int i = zigzag[std::size_t(k)];
                q[std::size_t(k)] = int(std::round(f[std::size_t(i)] / double(table[std::size_t(i)])));
            }
            const int difference = q[0] - previous;
            previous = q[0];
            int category = 0;
            while ((1 << category) <= std::abs(difference)) ++category;
            put_value(dc_codes[std::size_t(category)], difference);
            int run = 0;
            for (int k = 1; k < 64; ++k) {
                if (q[std::size_t(k)] == 0) {
                    ++run;
                    continue;
                }
                while (run > 15) {
                    put(ac_codes[0xF0].code, ac_codes[0xF0].length);
                    run -= 16;
                }
                int size = 0;
                while ((1 << size) <= std::abs(q[std::size_t(k)])) ++size;
                put_value(ac_codes[std::size_t(run * 16 + size)], q[std::size_t(k)]);
                run = 0;
            }
            if (run > 0) put(ac_codes[0x00].code, ac_codes[0x00].length);
        }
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

TEST(JpegEncode, CodedDataFollowsTheDefinition) {
    struct Picture {
        std::string name;
        Bytes pixels;
        int columns, rows;
    };
    std::vector<Picture> pictures;
    Bytes odd(13 * 7);
    for (std::size_t i = 0; i < odd.size(); ++i) odd[i] = std::uint8_t((i * 97 + i * i * 13) % 256);
    pictures.push_back({"13 x 7", odd, 13, 7});
    for (const char* name : {"camm200", "zone200"}) {
        auto loaded = load_tov_image(std::string(DATA_DIR) + "/" + name + ".TOV");
        ASSERT_TRUE(loaded) << name;
        pictures.push_back({name, loaded->pixels, loaded->size.columns, loaded->size.rows});
    }
    // More blocks than the encoder transforms at once (38 x 30 of them): the
    // DC prediction and the bits run on from one batch to the next.
    {
        const Picture& camm = pictures[1];
        Picture wide{"camm200 mirrored to 301 x 233", Bytes(301 * 233), 301, 233};
        for (int y = 0; y < 233; ++y)
            for (int x = 0; x < 301; ++x) {
                const int sx = x < camm.columns ? x : 2 * camm.columns - 1 - x;
                const int sy = y < camm.rows ? y : 2 * camm.rows - 1 - y;
                wide.pixels[std::size_t(y * 301 + x)] = camm.pixels[std::size_t(sy * camm.columns + sx)];
            }
        pictures.push_back(wide);
    }
    for (const Picture& p : pictures)
        for (int quality : {5, 75, 100})
            for (bool optimised : {false, true})
                on_both_paths([&] {
                    SCOPED_TRACE(p.name + " Q " + std::to_string(quality) + (optimised ? " optimised" : ""));
                    const auto file = jpeg_encode(GreyView{p.pixels, p.columns, p.rows}, {quality, optimised});
                    ASSERT_TRUE(file) << file.error();
                    const ReadBack r = read_back(*file);
                    ASSERT_EQ(r.segments.size(), 8u);
                    auto spec_at = [&](std::size_t i) {
                        const Bytes& payload = r.segments[i].payload;
                        JpegHuffmanSpec s;
                        std::copy(payload.begin() + 1, payload.begin() + 17, s.bits.begin());
                        s.values.assign(payload.begin() + 17, payload.end());
                        return s;
                    };
                    const JpegHuffmanSpec dc = spec_at(4), ac = spec_at(5);
                    if (!optimised) {
                        EXPECT_EQ(dc, jpeg_standard_dc_spec());
                        EXPECT_EQ(ac, jpeg_standard_ac_spec());
                    }
                    expect_layout(*file, p.columns, p.rows, quality, dc, ac);
                    EXPECT_EQ(r.data, reference_data(p.pixels, p.columns, p.rows, quality, dc, ac));
                });
}

}  // namespace
