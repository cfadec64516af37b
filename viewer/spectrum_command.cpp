#include "spectrum_command.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>

#include "handed_over.h"
#include "message_box.h"
#include "picture_window.h"
#include "process.h"
#include "spectrum.h"
#include "wait_cursor.h"

namespace {

// A new empty file "tov" + six unique characters in the user's temporary
// directory, created exclusively with mode 0600. None when it cannot be
// made; `name` then holds the pattern tried.
std::optional<std::string> make_spectrum_file(std::string& name) {
    name = user_temp_directory() + "/tovXXXXXX";
    const int descriptor = mkstemp(name.data());
    if (descriptor < 0) return std::nullopt;
    ::close(descriptor);
    return name;
}

struct SpectrumPicture {
    const TovHeader& header;
    ImageSize size;
    std::span<const std::uint8_t> pixels;
    int stride = 0;
};

bool write_spectrum_file(const std::string& name, const SpectrumPicture& source) {
    auto file = tov_create(name, source.header, TovCreateMode::reserved);
    if (!file) return false;
    for (int r = 0; r < source.size.rows; ++r)
        tov_write_row(*file, std::uint32_t(r),
                      source.pixels.subspan(std::size_t(r) * std::size_t(source.stride), std::size_t(source.size.columns)));
    return tov_finish(*file).ok();
}

// Writes the spectrum to a new file and starts a viewer of it from `prefix`.
void write_and_show(PictureWindow& window, const SpectrumPicture& spectrum, std::string_view prefix) {
    std::string name;
    if (!make_spectrum_file(name)) {
        show_error_box(&window, "Compute FFT", "Cannot create the spectrum file " + name);
        return;
    }
    if (!write_spectrum_file(name, spectrum)) {
        std::remove(name.c_str());
        show_error_box(&window, "Compute FFT", "Cannot write the spectrum file " + name);
        return;
    }

    const auto [left, top] = window.outer_position();
    const std::string line = spectrum_command_line(prefix, left + spectrum_offset, top + spectrum_offset, name);
    const bool fits = line.size() <= spectrum_command_limit;
    if (fits && start_command_line(line)) return;
    if (!fits) std::remove(name.c_str());  // refused whole, so no viewer will ever delete it
    show_error_box(&window, "Couldnot execute:", std::string_view(line).substr(0, spectrum_command_limit));
}

// The transform takes the picture's rows packed; the window's are padded to
// its stride where the picture's width is odd.
Result<std::vector<std::uint8_t>> spectrum_of(const SpectrumSource& source) {
    const auto [columns, rows] = source.size;
    if (source.stride == columns) return compute_spectrum({source.pixels, columns, rows}, source.centred);
    std::vector<std::uint8_t> packed;
    try {
        packed.resize(source.size.pixels());
    } catch (const std::bad_alloc&) {
        return Failure{"not enough memory for the packed picture"};
    }
    for (int r = 0; r < rows; ++r)
        std::copy_n(source.pixels.data() + std::size_t(r) * std::size_t(source.stride), columns,
                    packed.data() + std::size_t(r) * std::size_t(columns));
    return compute_spectrum({packed, columns, rows}, source.centred);
}

}  // namespace

std::string spectrum_command_line(std::string_view spectrum_prefix, int x, int y, std::string_view file_name) {
    std::string line(spectrum_prefix);
    line += " -xy " + std::to_string(x) + " " + std::to_string(y) + " ";
    line += file_name;
    return line;
}

void launch_spectrum_viewer(PictureWindow& window, SpectrumSource source, std::string_view spectrum_prefix) {
    WaitCursor busy;
    if (source.spectrum.empty()) {
        auto spectrum = spectrum_of(source);
        if (!spectrum) {
            show_error_box(&window, std::nullopt, "Not enough memory for FFT!");
            return;  // a spectrum caption over the unchanged image would mislead
        }
        source.spectrum = spectrum.release_value();
    }
    write_and_show(window, {source.header, source.size, source.spectrum, source.size.columns}, spectrum_prefix);
}

std::string log_spectrum_prefix(std::string_view spectrum_prefix) {
    std::string prefix(spectrum_prefix);
    // Every caption word: the last one given is the one the viewer shows.
    constexpr std::string_view option = " -caption ", caption = " -caption FFT~of~";
    bool found = false;
    for (auto at = prefix.find(caption); at != std::string::npos; at = prefix.find(caption, at + caption.size() + 4)) {
        prefix.insert(at + option.size(), "Log~");
        found = true;
    }
    if (!found) prefix += " -caption Log~FFT";
    return prefix;
}

void launch_log_spectrum_viewer(PictureWindow& window, LogSpectrumSource source, std::string_view spectrum_prefix) {
    WaitCursor busy;
    const int columns = source.size.columns;
    const auto spectrum = compute_log_spectrum({source.pixels, columns, source.size.rows}, source.centred);
    if (!spectrum) {
        show_error_box(&window, std::nullopt, "Not enough memory for FFT!");
        return;
    }
    write_and_show(window, {source.header, source.size, *spectrum, columns}, log_spectrum_prefix(spectrum_prefix));
}
