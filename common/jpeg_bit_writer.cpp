/*
 * Grows the buffer ahead of the written bytes and flushes the last, partly filled register.
 */
#include "jpeg_bit_writer.h"

#include <algorithm>

void JpegBitWriter::reserve(std::size_t bytes) {
    if (out_.size() >= size_ + bytes) return;
    out_.resize(std::max(size_ + bytes, 2 * out_.size() + 4096));
}

void JpegBitWriter::finish() {
    const int pending = 64 - free_;
    // 13 pending bits take 3 ones, making two bytes; a whole number of bytes takes none.
    const int padding = (8 - pending % 8) % 8;
    reserve(18);
    std::uint64_t bits = register_;
    int count = pending;
    if (padding > 0) {
        bits = (bits << padding) | ((std::uint64_t(1) << padding) - 1);
        count += padding;
    }
    for (int shift = count - 8; shift >= 0; shift -= 8) write_byte(std::uint8_t(bits >> shift));
    register_ = 0;
    free_ = 64;
    out_.resize(size_);
}
