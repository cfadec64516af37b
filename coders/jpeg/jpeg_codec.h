// Baseline JPEG of our own: an 8-bit, one-component, Huffman-coded,
// sequential JPEG (ITU-T T.81) written as a real JFIF file that any reader
// opens, and a decoder that reads such files again, ours and other
// encoders'.
//
// Encoding, step by step (each step in a module of its own):
// - jpeg_tables: the luminance table of T.81 Annex K.1 scaled by the quality
//   Q in 1..100: S = Q < 50 ? 5000 / Q : 200 - 2 Q, each entry
//   (t S + 50) / 100, limited to 1..255 (integer divisions).
// - block_dct: the 8 x 8 transform of the DCT coder on f = p - 128, blocks
//   cut from the top-left in raster order, edge-replicated where they cross
//   the right or bottom edge; jpeg_quantise: q = round(F / t') for all 64
//   coefficients, in zigzag order (jpeg_zigzag).
// - jpeg_symbols: the DC difference to the previous block's q (0 before the
//   first) as size category plus extra bits (a negative difference sent as
//   difference - 1); the AC coefficients in zigzag order as run/size symbols,
//   ZRL (0xF0) for each run of 16 zeros before a non-zero value, EOB (0x00)
//   after the last non-zero value unless it is the 64th.
// - jpeg_huffman: the tables of Annex K.3 (DC) and K.5 (AC), or tables built
//   from the image's own symbol counts by Annex K.2; jpeg_bit_writer packs
//   the codes, follows each 0xFF with 0x00 and fills the last byte with 1s.
// - jpeg_markers: SOI; APP0 "JFIF\0" 1.01, units 0, density 1 x 1, no
//   thumbnail; one DQT (8-bit, table 0, zigzag order); SOF0 (precision 8,
//   R, C, one component id 1, sampling 1 x 1, table 0); a DHT for the DC
//   table (class 0, id 0) and one for the AC table (class 1, id 0); SOS (one
//   component id 1, tables 0 and 0, Ss 0, Se 63, Ah Al 0); the coded data;
//   EOI. No restart markers.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "grey_view.h"
#include "result.h"

struct JpegOptions {
    int quality = 75;               // Q: 1..100
    bool optimised_tables = false;  // Huffman tables from the image's own counts
};

// Whether the options are ones the encoder takes; the failure says which is wrong.
Result<void> check_jpeg_options(const JpegOptions& options);

// The JFIF file of a picture of 1..32767 columns and rows. Fails only for
// options or sizes it does not take, or when memory runs out.
Result<std::vector<std::uint8_t>> jpeg_encode(GreyView picture, const JpegOptions& options);
