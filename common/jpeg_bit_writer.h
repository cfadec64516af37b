// The bit writer of JPEG's coded data: codes packed from the most
// significant bit down, each 0xFF byte followed by a stuffed 0x00 (so that
// no marker appears inside the data), the last byte filled with 1-bits.
//
// Bits gather in a 64-bit register; each full register goes out as eight
// bytes at once unless one of them is 0xFF, which only then takes the byte
// by byte path.
#pragma once

#include <cstdint>
#include <vector>

class JpegBitWriter {
public:
    // Appends to `out`, which holds the bytes before the coded data.
    explicit JpegBitWriter(std::vector<std::uint8_t>& out) : out_(out), size_(out.size()) {}

    // The low `length` bits of `bits` (length 1..32), most significant first.
    void put(std::uint32_t bits, int length) {
        if (length < free_) {
            register_ = (register_ << length) | bits;
            free_ -= length;
            return;
        }
        // The register fills up: its free bits take the top of `bits`, the
        // rest start the next register (higher bits left in it are shifted
        // out before they are written).
        const int rest = length - free_;
        const std::uint64_t word = (register_ << free_) | (std::uint64_t(bits) >> rest);
        write_word(word);
        register_ = bits;
        free_ = 64 - rest;
    }

    // Fills the last byte with 1-bits and writes out what is left; `out`
    // then ends with the coded data.
    void finish();

private:
    void write_word(std::uint64_t word) {
        reserve(16);
        // A byte of ~word is zero exactly where word has 0xFF.
        const std::uint64_t inverted = ~word;
        if (((inverted - 0x0101010101010101u) & ~inverted & 0x8080808080808080u) == 0) {
            const std::uint64_t big_endian = __builtin_bswap64(word);
            __builtin_memcpy(out_.data() + size_, &big_endian, 8);
            size_ += 8;
            return;
        }
        for (int shift = 56; shift >= 0; shift -= 8) write_byte(std::uint8_t(word >> shift));
    }
    void write_byte(std::uint8_t byte) {
        out_[size_++] = byte;
        if (byte == 0xFF) out_[size_++] = 0x00;
    }
    void reserve(std::size_t bytes);

    std::vector<std::uint8_t>& out_;
    std::size_t size_;        // the bytes written; out_ runs ahead of it
    std::uint64_t register_ = 0;
    int free_ = 64;           // the register's bits not yet holding data
};
