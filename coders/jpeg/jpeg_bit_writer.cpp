/*
 * Grows the output, flushes the padded last bits, and replays a separately written piece through
 * put, so that its bytes are stuffed at their final alignment.
 */
#include "jpeg_bit_writer.h"

#include <algorithm>

JpegBitWriter::Room JpegBitWriter::grow(std::vector<std::uint8_t>& out, std::size_t bytes) {
    out.resize(std::max(bytes, 2 * out.size() + 4096));
    return {out.data(), out.size()};
}

void JpegBitWriter::finish() {
    const int pending = 64 - free_;
    const int padding = (8 - pending % 8) % 8;
    if (capacity_ < size_ + 18) grow(18);
    std::uint64_t bits = register_;
    int count = pending;
    if (padding > 0) {
        bits = (bits << padding) | ((std::uint64_t(1) << padding) - 1);
        count += padding;
    }
    // Stale bits may remain in the register above `count`; starting at count - 8 leaves them out.
    // 13 pending bits take 3 of padding and make two bytes.
    for (int shift = count - 8; shift >= 0; shift -= 8) write_byte(std::uint8_t(bits >> shift));
    register_ = 0;
    free_ = 64;
    out_->resize(size_);
}

void JpegBitWriter::put_piece(const JpegBitPiece& piece) {
    const std::size_t whole = std::size_t(piece.bits / 64);
    for (std::size_t i = 0; i < whole; ++i) {
        put(std::uint32_t(piece.words[i] >> 32), 32);
        put(std::uint32_t(piece.words[i]), 32);
    }
    const int rest = int(piece.bits % 64);
    if (rest == 0) return;
    const std::uint64_t last = piece.words[whole] >> (64 - rest);  // its `rest` bits, at the bottom
    if (rest > 32) {
        put(std::uint32_t(last >> (rest - 32)), 32);
        // put does not mask its argument, so the bits already sent must be cleared: of 40, 32 go
        // first, then the low 8.
        put(std::uint32_t(last) & ((std::uint32_t(1) << (rest - 32)) - 1), rest - 32);
    } else {
        put(std::uint32_t(last), rest);
    }
}
