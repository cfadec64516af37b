#include "demo_files.h"

#include <unistd.h>

#include <new>

#include "message_box.h"
#include "result_launch.h"
#include "memory_seam.h"

std::optional<DemoInput> read_demo_input(Window* parent, std::string_view path) {
    DemoInput input;
    input.path = std::string(path);
    input.file = tov_open(input.path);
    if (!input.file) {
        show_error_box(parent, input.path, "Can't open input file.");
        return std::nullopt;
    }
    const auto size = tov_image_size(*input.file);
    if (!size) {
        show_error_box(parent, input.path, "Can't use input file: " + size.error() + ".");
        return std::nullopt;
    }
    input.size = *size;
    auto pixels = allocate_demo_buffer(parent, size->pixels());
    if (!pixels) return std::nullopt;
    input.pixels = std::move(*pixels);
    tov_read_image(*input.file, input.size, input.pixels);
    return input;
}

std::optional<std::vector<std::uint8_t>> allocate_demo_buffer(Window* parent, std::size_t bytes) {
    if (!memory_available(bytes)) {
        show_error_box(parent, std::nullopt, "GlobalAllocPtr failed.");
        return std::nullopt;
    }
    try {
        return std::vector<std::uint8_t>(bytes);
    } catch (const std::bad_alloc&) {
        show_error_box(parent, std::nullopt, "GlobalAllocPtr failed.");
        return std::nullopt;
    }
}

std::optional<DemoResult> create_demo_result(Window* parent, const DirConfig& config, const TovHeader& header) {
    std::string tried;
    auto path = make_result_path(config.temp_dir, result_name_count, &tried);
    if (!path) {
        show_error_box(parent, tried, "Can't open output file.");
        return std::nullopt;
    }
    DemoResult result{*path, tov_create(*path, header, TovCreateMode::reserved)};
    if (!result.file) {
        show_error_box(parent, result.path, "Can't open output file.");
        return std::nullopt;
    }
    return result;
}

bool write_demo_result(Window* parent, DemoResult& result, ImageSize size, std::span<const std::uint8_t> pixels) {
    tov_write_image(*result.file, size, pixels);
    const bool written = tov_flush(*result.file);
    tov_close(result.file);
    if (!written) {
        ::unlink(result.path.c_str());
        show_error_box(parent, result.path, "Can't write output file: the disk may be full.");
    }
    return written;
}
