/*
 * Opens and reads regular files, turning every refusal into a text for the user. open_input_file
 * yields a bare reason, input_refusal joins it to the path, and read_input_file uses both before
 * it checks the size against the cap and the memory limit and reads the bytes.
 */
#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "memory_seam.h"

namespace {

// Must be called straight after the failing call, before another one can change errno.
std::string system_reason() { return std::strerror(errno); }

// What a path that is not a regular file is, in the words of a refusal.
const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a directory";
    if (S_ISFIFO(mode)) return "it is a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
    if (S_ISSOCK(mode)) return "it is a socket";
    return "it is not a regular file";
}

// These must stay word for word the texts of kind_of, because is_kind_refusal recognises a refusal
// by comparing the text.
constexpr const char* kind_refusals[] = {"it is a directory", "it is a FIFO", "it is a device", "it is a socket",
                                         "it is not a regular file"};

// Uses the largest unit that divides evenly, so nothing is rounded: 2^30 reads "1 GiB", 1536 x
// 2^20 reads "1536 MiB" and 1000 reads "1000 bytes".
std::string bytes_in_words(std::uint64_t bytes) {
    if (bytes % (std::uint64_t(1) << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
    if (bytes % (std::uint64_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

Result<InputFile> open_input_file(const std::string& path) {
    // O_NONBLOCK keeps a FIFO with no writer from holding the open; it is
    // cleared again before a regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Failure{system_reason()};
    struct stat info {};
    // Asks about the open descriptor rather than the path, so the file checked is the one that
    // will be read even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        // The reason is saved first, since close may overwrite errno.
        const std::string why = system_reason();
        ::close(fd);
        return Failure{why};
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return Failure{kind_of(info.st_mode)};
    }
    // Reads the current flags so that only O_NONBLOCK is dropped.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const std::string why = system_reason();
        ::close(fd);
        return Failure{why};
    }
    // From a successful fdopen on, the descriptor belongs to the stream and must not be closed
    // separately; until then each failure path closes it.
    std::FILE* stream = ::fdopen(fd, "rb");
    if (!stream) {
        const std::string why = system_reason();
        ::close(fd);
        return Failure{why};
    }
    InputFile file;
    file.stream.reset(stream);
    file.size = std::uint64_t(info.st_size);
    return file;
}

bool is_kind_refusal(const std::string& reason) {
    for (const char* kind : kind_refusals)
        if (reason == kind) return true;
    return false;
}

std::string input_refusal(const std::string& path, const std::string& reason) {
    return path + (is_kind_refusal(reason) ? ": " : ": cannot open it: ") + reason;
}

Result<std::vector<std::uint8_t>> read_input_file(const std::string& path, std::uint64_t cap) {
    auto file = open_input_file(path);
    if (!file) return Failure{input_refusal(path, file.error())};
    // Checked before any memory is requested, so an oversized file costs no allocation.
    if (file->size > cap)
        return Failure{path + ": it is larger than " + bytes_in_words(cap) + " (" + std::to_string(file->size) +
                       " bytes), more than any picture it could hold needs"};
    std::vector<std::uint8_t> bytes;
    if (!memory_available(std::size_t(file->size))) return Failure{path + ": not enough memory for the file"};
    try {
        bytes.resize(std::size_t(file->size));
    } catch (const std::bad_alloc&) {
        return Failure{path + ": not enough memory for the file"};
    }
    // Asks for no more than the size at opening, so bytes appended since are left out. An empty
    // file gives an empty vector, not a failure.
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file->stream.get());
    if (std::ferror(file->stream.get())) return Failure{path + ": cannot read it: " + system_reason()};
    // A file that shrank since it was opened is what it now holds.
    bytes.resize(got);
    return bytes;
}
