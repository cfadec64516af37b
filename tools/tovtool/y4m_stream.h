// YUV4MPEG2 streams as `tovtool import-sequence` reads them: a header line
// "YUV4MPEG2 W<width> H<height> C<colour> ...", then for every frame a line
// beginning "FRAME" and the planes, luma first (width x height bytes), then
// both chroma planes, whose size the colour space gives. Only 8-bit colour
// spaces are read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "result.h"

struct Y4mFormat {
    long long columns = 0, rows = 0;
    std::uint64_t chroma_bytes = 0;  // of both chroma planes of a frame, skipped
};

// One header line without its '\n'; none at the end of the file before any
// byte (`at_end` set), or when the line runs past 64 KiB or the end of the file.
std::optional<std::string> read_line(std::FILE* file, bool& at_end);

Result<Y4mFormat> read_y4m_header(std::FILE* file);

bool read_exactly(std::FILE* file, std::span<std::uint8_t> destination);
bool skip_bytes(std::FILE* file, std::uint64_t count);

// By the file name's extension, in any case.
bool is_y4m(const std::string& path);
