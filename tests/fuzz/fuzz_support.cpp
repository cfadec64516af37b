/*
 * Backs a fuzz input with an anonymous memory file that is emptied and refilled on each assign and
 * can be read back after other code wrote to it, every failed system call but close ending the run
 * through fuzz_check.
 */
#include "fuzz_support.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

MemoryFile::MemoryFile() : fd_(::memfd_create("fuzz-input", MFD_CLOEXEC)) {
    fuzz_check(fd_ >= 0, "memfd_create failed");
    path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryFile::~MemoryFile() { ::close(fd_); }

void MemoryFile::assign(std::span<const std::uint8_t> bytes) {
    fuzz_check(::ftruncate(fd_, 0) == 0, "cannot empty the memory file");
    std::size_t done = 0;
    while (done < bytes.size()) {
        // pwrite may store fewer bytes than asked, so the loop resumes at done.
        const ssize_t written = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(done));
        fuzz_check(written > 0, "cannot fill the memory file");
        done += std::size_t(written);
    }
}

std::vector<std::uint8_t> MemoryFile::content() const {
    struct stat info {};
    fuzz_check(::fstat(fd_, &info) == 0, "cannot stat the memory file");
    std::vector<std::uint8_t> bytes(std::size_t(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(fd_, bytes.data() + done, bytes.size() - done, off_t(done));
        // A read of 0 means the file ended before the size fstat gave; accepting it would loop for
        // ever.
        fuzz_check(got > 0, "cannot read the memory file");
        done += std::size_t(got);
    }
    return bytes;
}

void fuzz_check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
