// The bit writer of JPEG's coded data: codes packed from the most
// significant bit down, each 0xFF byte followed by a stuffed 0x00 (so that
// no marker appears inside the data), the last byte filled with 1-bits.
//
// Bits gather in a 64-bit register; each full register goes out as eight
// bytes at once unless one of them is 0xFF, which only then takes the byte
// by byte path.
//
// The writer is a small value: a copy may take the writing over and hand it
// back by assignment (the encoder writes each batch of blocks through a
// local copy, which the compiler keeps in registers), one copy at a time.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// A piece of the coded data written apart from the rest: its bits packed
// from the most significant down into whole words, unstuffed (a piece does
// not know at which bit of a byte it will begin), the last word's low bits 0.
struct JpegBitPiece {
    std::vector<std::uint64_t> words;
    std::uint64_t bits = 0;  // the bits it holds: at most 64 words.size()
};

// Writes a JpegBitPiece, the same way as JpegBitWriter but without the
// stuffing. A small value too, to be copied into a local while it writes.
class JpegPieceWriter {
public:
    explicit JpegPieceWriter(JpegBitPiece& piece) : piece_(&piece) {}

    // The low `length` bits of `bits` (length 1..32), most significant first.
    void put(std::uint32_t bits, int length) {
        if (length < free_) {
            register_ = (register_ << length) | bits;
            free_ -= length;
            return;
        }
        const int rest = length - free_;
        piece_->words.push_back((register_ << free_) | (std::uint64_t(bits) >> rest));
        register_ = bits;
        free_ = 64 - rest;
    }

    // Writes out the last, partial word and the count of bits.
    void finish() {
        piece_->bits = 64 * std::uint64_t(piece_->words.size()) + std::uint64_t(64 - free_);
        if (free_ < 64) piece_->words.push_back(register_ << free_);
        register_ = 0;
        free_ = 64;
    }

private:
    JpegBitPiece* piece_;
    std::uint64_t register_ = 0;
    int free_ = 64;
};

class JpegBitWriter {
public:
    // Appends to `out`, which holds the bytes before the coded data.
    explicit JpegBitWriter(std::vector<std::uint8_t>& out)
        : out_(&out), data_(out.data()), size_(out.size()), capacity_(out.size()) {}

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

    // A piece's bits after those written so far, stuffed as they fall.
    void put_piece(const JpegBitPiece& piece);

    // Fills the last byte with 1-bits and writes out what is left; `out`
    // then ends with the coded data.
    void finish();

private:
    void write_word(std::uint64_t word) {
        if (capacity_ < size_ + 16) grow(16);
        // A byte of ~word is zero exactly where word has 0xFF.
        const std::uint64_t inverted = ~word;
        if (((inverted - 0x0101010101010101u) & ~inverted & 0x8080808080808080u) == 0) {
            const std::uint64_t big_endian = __builtin_bswap64(word);
            __builtin_memcpy(data_ + size_, &big_endian, 8);
            size_ += 8;
            return;
        }
        for (int shift = 56; shift >= 0; shift -= 8) write_byte(std::uint8_t(word >> shift));
    }
    void write_byte(std::uint8_t byte) {
        data_[size_++] = byte;
        if (byte == 0xFF) data_[size_++] = 0x00;
    }
    // Makes room for `bytes` more. The state is copied in and out around the
    // call, so that the compiler can keep it in registers everywhere else.
    void grow(std::size_t bytes) {
        const Room room = grow(*out_, size_ + bytes);
        data_ = room.data;
        capacity_ = room.capacity;
    }
    struct Room {
        std::uint8_t* data;
        std::size_t capacity;
    };
    static Room grow(std::vector<std::uint8_t>& out, std::size_t bytes);

    std::vector<std::uint8_t>* out_;
    std::uint8_t* data_;      // out_'s bytes: the writer runs ahead of its size
    std::size_t size_;        // the bytes written
    std::size_t capacity_;    // out_'s size
    std::uint64_t register_ = 0;
    int free_ = 64;           // the register's bits not yet holding data
};
