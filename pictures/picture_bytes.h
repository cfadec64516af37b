// A picture file's bytes, read whole, so that a decoder can weigh what its
// header claims against what the file holds before it reserves anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "result.h"

// A picture file larger than this is refused unread: a TOV file of the
// largest size is 1 GiB, and no compressed picture of it needs more.
inline constexpr std::uint64_t picture_file_cap = std::uint64_t(1) << 30;

// Only a regular file is read (input_file.h); a failure names the path and
// the fault ("x: cannot read the picture: it is a FIFO").
Result<std::vector<std::uint8_t>> read_picture_bytes(const std::string& path);
