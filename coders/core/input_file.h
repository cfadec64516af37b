// Opening a file that a program is asked to read. Only a regular file is
// read: a FIFO or a terminal would block or never end, a device such as
// /dev/zero is endless, and a directory has no bytes; each is refused at once
// with what it is. A regular file is read up to the size it had when opened,
// never until an end that a growing file may not reach.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "file_stream.h"
#include "result.h"


struct InputFile {
    FileStream stream;
    std::uint64_t size = 0;  // the file's length when it was opened
};

// The open regular file, or a failure whose text is the reason alone, for the
// caller to put beside the path: the system's (strerror), or "it is a
// directory", "it is a FIFO", "it is a device", "it is a socket". The open
// itself never waits (a FIFO without a writer would block it).
Result<InputFile> open_input_file(const std::string& path);

// Everything `path` holds, when it is a regular file of at most `cap` bytes.
// Failures read "PATH: cannot open it: REASON", "PATH: it is a FIFO",
// "PATH: it is larger than ..." and "PATH: not enough memory for the file".
Result<std::vector<std::uint8_t>> read_input_file(const std::string& path, std::uint64_t cap);

// Whether a failure of open_input_file is about what the path is rather than
// about reaching it: such reasons stand alone after the path ("x: it is a
// FIFO"), while the system's read "x: cannot open it: Permission denied".
bool is_kind_refusal(const std::string& reason);
// The one line for a failure of open_input_file, worded as above.
std::string input_refusal(const std::string& path, const std::string& reason);
