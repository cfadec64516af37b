// The bits of a JPEG scan's entropy-coded data (T.81 F.2.2.5), most
// significant first, from a 64-bit buffer. A 0xFF byte followed by 0x00 is a
// data byte 0xFF; 0xFF followed by anything else is a marker, where the
// data stop: past a marker or the end of the span the reader hands out
// zero bits and counts them, so that a caller can tell (block by block)
// whether it has used bits the file does not hold. It never reads past the
// span.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class JpegBitReader {
public:
    JpegBitReader(std::span<const std::uint8_t> file, std::size_t offset) : file_(file), offset_(offset) {}

    // At least 57 bits in the buffer.
    void fill() {
        while (bits_ <= 56) {
            if (!stopped_) {
                // As many whole bytes as fit, at once, where none of them is 0xFF.
                if (offset_ + 8 <= file_.size()) {
                    const int n = (64 - bits_) >> 3;  // 1..8
                    std::uint64_t word = 0;
                    for (int i = 0; i < 8; ++i) word = (word << 8) | file_[offset_ + std::size_t(i)];
                    const std::uint64_t taken = n == 8 ? word : word >> (64 - 8 * n) << (64 - 8 * n);
                    if (!has_ff(taken)) {
                        buffer_ |= taken >> bits_;
                        bits_ += 8 * n;
                        offset_ += std::size_t(n);
                        continue;
                    }
                }
                if (offset_ < file_.size()) {
                    const std::uint8_t b = file_[offset_];
                    if (b != 0xFF) {
                        ++offset_;
                        put(b);
                        continue;
                    }
                    if (offset_ + 1 < file_.size() && file_[offset_ + 1] == 0x00) {
                        offset_ += 2;
                        put(0xFF);
                        continue;
                    }
                }
                stopped_ = true;  // at a marker or the end: offset_ stays there
            }
            put(0x00);
            missing_ += 8;
        }
    }

    // The next `count` bits (1..16) without taking them; the buffer must hold them.
    std::uint32_t peek(int count) const { return std::uint32_t(buffer_ >> (64 - count)); }
    void skip(int count) {
        buffer_ <<= count;
        bits_ -= count;
    }
    int buffered() const { return bits_; }

    // Whether bits past the coded data have been taken.
    bool overrun() const { return bits_ < missing_; }

    // Drops what is left of the current byte (and any whole bytes
    // prefetched): true when no more than the fill bits of one byte were
    // left, so that the reader stands at the next marker or the end.
    bool align_to_marker() {
        const int left = bits_ - missing_;
        if (left >= 8) return false;
        buffer_ = 0;
        bits_ = missing_ = 0;
        if (!stopped_) {
            // The next byte must begin a marker.
            if (offset_ < file_.size() && !(file_[offset_] == 0xFF && (offset_ + 1 >= file_.size() || file_[offset_ + 1] != 0x00)))
                return false;
        }
        stopped_ = false;
        return true;
    }

    // Where the reader stands in the file (after align_to_marker: the marker).
    std::size_t offset() const { return offset_; }
    void restart_at(std::size_t offset) {
        offset_ = offset;
        buffer_ = 0;
        bits_ = missing_ = 0;
        stopped_ = false;
    }

private:
    static bool has_ff(std::uint64_t w) {
        // A byte of all ones is one whose complement is a zero byte.
        const std::uint64_t c = ~w;
        return ((c - 0x0101010101010101u) & ~c & 0x8080808080808080u) != 0;
    }
    void put(std::uint8_t b) {
        buffer_ |= std::uint64_t(b) << (56 - bits_);
        bits_ += 8;
    }

    std::span<const std::uint8_t> file_;
    std::size_t offset_;
    std::uint64_t buffer_ = 0;  // the next bit is the most significant
    int bits_ = 0;              // bits in the buffer
    int missing_ = 0;           // of those, the zero bits past the coded data (always the last ones)
    bool stopped_ = false;      // the data have ended at offset_
};
