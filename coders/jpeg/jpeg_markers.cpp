#include "jpeg_markers.h"

#include "block_dct.h"

namespace {

void put16(std::vector<std::uint8_t>& out, int value) {
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}

// A marker with a segment: FF, the code, then the length, which counts itself.
void start_segment(std::vector<std::uint8_t>& out, std::uint8_t marker, std::size_t payload) {
    out.push_back(0xFF);
    out.push_back(marker);
    put16(out, int(payload + 2));
}

void write_dht(std::vector<std::uint8_t>& out, int table_class, const JpegHuffmanSpec& spec) {
    start_segment(out, jpeg_dht, 1 + 16 + spec.values.size());
    out.push_back(std::uint8_t(table_class << 4));  // class, id 0
    out.insert(out.end(), spec.bits.begin(), spec.bits.end());
    out.insert(out.end(), spec.values.begin(), spec.values.end());
}

}  // namespace

void jpeg_write_header(std::vector<std::uint8_t>& out, int columns, int rows, const std::array<std::uint8_t, 64>& table,
                       const JpegHuffmanSpec& dc, const JpegHuffmanSpec& ac) {
    out.push_back(0xFF);
    out.push_back(jpeg_soi);

    start_segment(out, jpeg_app0, 14);
    for (char c : {'J', 'F', 'I', 'F', '\0'}) out.push_back(std::uint8_t(c));
    out.push_back(1);  // version 1.01
    out.push_back(1);
    out.push_back(0);  // units: none, the density is an aspect ratio
    put16(out, 1);     // density 1 x 1
    put16(out, 1);
    out.push_back(0);  // no thumbnail
    out.push_back(0);

    start_segment(out, jpeg_dqt, 65);
    out.push_back(0);  // 8-bit entries, table 0
    for (int k : dct_zigzag(8)) out.push_back(table[std::size_t(k)]);

    start_segment(out, jpeg_sof0, 9);
    out.push_back(8);  // precision
    put16(out, rows);
    put16(out, columns);
    out.push_back(1);     // one component:
    out.push_back(1);     // id 1,
    out.push_back(0x11);  // sampling 1 x 1,
    out.push_back(0);     // quantisation table 0

    write_dht(out, 0, dc);
    write_dht(out, 1, ac);

    start_segment(out, jpeg_sos, 6);
    out.push_back(1);     // one component:
    out.push_back(1);     // id 1,
    out.push_back(0x00);  // DC table 0, AC table 0
    out.push_back(0);     // Ss
    out.push_back(63);    // Se
    out.push_back(0);     // Ah, Al
}

void jpeg_write_end(std::vector<std::uint8_t>& out) {
    out.push_back(0xFF);
    out.push_back(jpeg_eoi);
}
