// The files of a still-image demo's run: reading the chosen test image from
// the data directory and writing each result to a new temporary file that
// carries the input's header, with the boxes every demo shows on the way.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dir_config.h"
#include "tov_file.h"
#include "window.h"

struct DemoInput {
    std::string path;
    TovHandle file;
    ImageSize size;
    std::vector<std::uint8_t> pixels;
};

// Opens the TOV file at `path` and reads it whole. On failure the box has
// been shown: "Can't open input file." titled with the path, or
// "GlobalAllocPtr failed.".
std::optional<DemoInput> read_demo_input(Window* parent, std::string_view path);

// A buffer of `bytes`; "GlobalAllocPtr failed." when there is no memory.
std::optional<std::vector<std::uint8_t>> allocate_demo_buffer(Window* parent, std::size_t bytes);

struct DemoResult {
    std::string path;
    TovHandle file;
};

// Reserves the next result name in temp_dir and creates it with `header`.
// "Can't open output file." titled with the path when it cannot.
std::optional<DemoResult> create_demo_result(Window* parent, const DirConfig& config, const TovHeader& header);

// Writes the pixels and closes the file. A write that does not reach the
// disk (a full disk) removes the result and says so: no half-written file is
// left for a viewer to show.
bool write_demo_result(Window* parent, DemoResult& result, ImageSize size, std::span<const std::uint8_t> pixels);
