// A bounded reader over a JPEG file's bytes for the marker segments: every
// read says whether the bytes were there, and none goes past the span.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class JpegByteReader {
public:
    explicit JpegByteReader(std::span<const std::uint8_t> bytes, std::size_t offset = 0)
        : bytes_(bytes), offset_(offset <= bytes.size() ? offset : bytes.size()) {}

    std::size_t offset() const { return offset_; }
    std::size_t left() const { return bytes_.size() - offset_; }
    bool ended() const { return offset_ >= bytes_.size(); }

    // False, and nothing read, when the span ends first.
    bool byte(std::uint8_t& value) {
        if (left() < 1) return false;
        value = bytes_[offset_++];
        return true;
    }
    bool word(std::uint16_t& value) {
        if (left() < 2) return false;
        value = std::uint16_t((bytes_[offset_] << 8) | bytes_[offset_ + 1]);
        offset_ += 2;
        return true;
    }
    bool skip(std::size_t count) {
        if (left() < count) return false;
        offset_ += count;
        return true;
    }
    // The next byte without taking it; false at the end.
    bool peek(std::uint8_t& value) const {
        if (left() < 1) return false;
        value = bytes_[offset_];
        return true;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t offset_;
};
