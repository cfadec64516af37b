#include "picture_bytes.h"

#include <cstdio>
#include <new>

#include "input_file.h"

Result<std::vector<std::uint8_t>> read_picture_bytes(const std::string& path) {
    auto refused = [&](const std::string& why) { return Failure{path + ": cannot read the picture: " + why}; };
    // Opened without waiting: a FIFO or a device is refused at once for what
    // it is, never read until it ends.
    auto input = open_input_file(path);
    if (!input) return refused(input.error());
    if (input->size > picture_file_cap)
        return refused("it holds " + std::to_string(input->size) + " bytes, more than any picture file needs (" +
                       std::to_string(picture_file_cap >> 30) + " GiB)");
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(std::size_t(input->size));
    } catch (const std::bad_alloc&) {
        return refused("not enough memory for the file");
    }
    const std::size_t done = std::fread(bytes.data(), 1, bytes.size(), input->stream.get());
    if (done < bytes.size() && std::ferror(input->stream.get())) return refused("it cannot be read");
    bytes.resize(done);
    return bytes;
}
