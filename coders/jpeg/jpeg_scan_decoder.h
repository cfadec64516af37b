// The entropy decoder of a sequential, Huffman-coded, one-component scan
// (T.81 F.2.2): block after block in raster order, the DC difference and the
// AC run/size symbols turned back into the quantised values q, the restart markers checked and the DC prediction reset at
// each, and at the end the EOI marker.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "jpeg_bit_reader.h"
#include "jpeg_headers.h"
#include "jpeg_huffman_decoder.h"
#include "result.h"

class JpegScanDecoder {
public:
    JpegScanDecoder(std::span<const std::uint8_t> file, const JpegHeaders& headers, std::size_t blocks);

    // The next block's quantised values q: its DC value into `dc` and its AC
    // values in natural (row-major) order into `values` (64, all 0 on entry;
    // the first, the DC's place, stays 0). `has_ac`: whether any AC value was
    // coded. False on a damaged file; error() says why. F' = q t' is the
    // caller's, by the table in natural order.
    bool next_block(std::int16_t* values, std::int32_t& dc, bool& has_ac);

    // After the last block: the data end there, at the EOI marker.
    bool finish();

    const std::string& error() const { return error_; }

    // What the next `window_bits` bits begin with, where a whole code and its
    // extra bits fit in them: the decoded value and the bits it takes (0 when
    // they do not fit, or the symbol is one the slow path refuses).
    static constexpr int window_bits = 10;
    struct DcEntry {
        std::int16_t difference;
        std::uint8_t bits;
    };
    struct AcEntry {
        std::int16_t value;  // 0 for EOB and ZRL
        std::uint8_t run;    // zeros before the value; 16 for ZRL; 0 and value 0: EOB
        std::uint8_t bits;
    };

private:
    int decode(const HuffmanDecoder& table);
    bool restart();
    bool fail(std::string message);
    bool fail_in_block(const std::string& what);

    std::span<const std::uint8_t> file_;
    JpegBitReader reader_;
    HuffmanDecoder dc_, ac_;
    std::array<DcEntry, 1 << window_bits> dc_window_{};
    std::array<AcEntry, 1 << window_bits> ac_window_{};
    std::array<int, 64> natural_{};        // zigzag position -> row-major index
    std::size_t blocks_, block_ = 0;
    int restart_interval_;
    int until_restart_;  // blocks left in this restart interval
    int restarts_ = 0;
    std::int32_t prediction_ = 0;
    std::string error_;
};
