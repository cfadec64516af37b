// What the fuzz targets share: a file in memory that the code under test
// opens by its path, a reader that takes the fuzzer's bytes apart, and a
// check that stops the run (a finding) when a property fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// An anonymous in-memory file, reachable as /proc/self/fd/N, so that
// functions that take a path read the fuzzer's bytes without touching a disk.
class MemoryFile {
public:
    MemoryFile();
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Replaces the whole content.
    void assign(std::span<const std::uint8_t> bytes);
    // The content as it is now, also after the code under test wrote it.
    std::vector<std::uint8_t> content() const;
    const std::string& path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

// Takes bytes from the front; past the end every byte is 0.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::uint8_t byte() {
        if (data_.empty()) return 0;
        const std::uint8_t value = data_.front();
        data_ = data_.subspan(1);
        return value;
    }
    std::uint16_t word() { return std::uint16_t(byte() | (byte() << 8)); }
    // At most `count` bytes, fewer when the data ends.
    std::span<const std::uint8_t> take(std::size_t count) {
        const auto taken = data_.first(count < data_.size() ? count : data_.size());
        data_ = data_.subspan(taken.size());
        return taken;
    }
    std::span<const std::uint8_t> rest() { return take(data_.size()); }

private:
    std::span<const std::uint8_t> data_;
};

// Prints `what` and aborts when `condition` is false; libFuzzer then keeps
// the input as a crash.
void fuzz_check(bool condition, const char* what);
