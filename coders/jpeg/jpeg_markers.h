// The markers of our JFIF files, in this order: SOI; APP0 "JFIF\0" version
// 1.01, units 0, density 1 x 1, no thumbnail; one DQT (8-bit, table 0, in
// zigzag order); SOF0 (precision 8, rows, columns, one component: id 1,
// sampling 1 x 1, table 0); a DHT for the DC table (class 0, id 0), one for
// the AC table (class 1, id 0); SOS (one component: id 1, tables 0 and 0,
// Ss 0, Se 63, Ah Al 0). The coded data follows, then EOI.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "jpeg_huffman.h"

inline constexpr std::uint8_t jpeg_soi = 0xD8, jpeg_eoi = 0xD9, jpeg_app0 = 0xE0, jpeg_dqt = 0xDB, jpeg_sof0 = 0xC0,
                              jpeg_dht = 0xC4, jpeg_sos = 0xDA;

// Appends everything before the coded data. `table` is the quantisation
// table in natural order (8 v + u); columns and rows are 1..65535.
void jpeg_write_header(std::vector<std::uint8_t>& out, int columns, int rows, const std::array<std::uint8_t, 64>& table,
                       const JpegHuffmanSpec& dc, const JpegHuffmanSpec& ac);

// Appends EOI.
void jpeg_write_end(std::vector<std::uint8_t>& out);
