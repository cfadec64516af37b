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
    for (int shift = count - 8; shift >= 0; shift -= 8) write_byte(std::uint8_t(bits >> shift));
    register_ = 0;
    free_ = 64;
    out_->resize(size_);
}
