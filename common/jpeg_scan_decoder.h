// The entropy decoder of a sequential, Huffman-coded, one-component scan
// (T.81 F.2.2): block after block in raster order, the DC difference and the
// AC run/size symbols turned back into the restored coefficients
// F' = q t', the restart markers checked and the DC prediction reset at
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

    // The next block's F' in natural (row-major) order into `coefficients`,
    // 64 values that are all 0 on entry. `has_ac`: whether any AC
    // coefficient was coded. False on a damaged file; error() says why.
    bool next_block(double* coefficients, bool& has_ac);

    // After the last block: the data end there, at the EOI marker.
    bool finish();

    const std::string& error() const { return error_; }

private:
    int decode(const HuffmanDecoder& table);
    bool restart();
    bool fail(std::string message);
    bool fail_in_block(const std::string& what);

    std::span<const std::uint8_t> file_;
    JpegBitReader reader_;
    HuffmanDecoder dc_, ac_;
    std::array<double, 64> quantiser_{};  // t' in zigzag order
    std::array<int, 64> natural_{};        // zigzag position -> row-major index
    std::size_t blocks_, block_ = 0;
    int restart_interval_;
    int restarts_ = 0;
    std::int32_t prediction_ = 0;
    std::string error_;
};
