#include "spectrum_command.h"

#include <unistd.h>

#include <cstdio>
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

bool write_spectrum_file(const std::string& name, const SpectrumSource& source) {
    auto file = tov_create(name, source.header, TovCreateMode::reserved);
    if (!file) return false;
    for (int r = 0; r < source.size.rows; ++r)
        tov_write_row(*file, std::uint32_t(r),
                      source.pixels.subspan(std::size_t(r) * std::size_t(source.stride), std::size_t(source.size.columns)));
    const bool written = tov_flush(*file);
    tov_close(*file);
    return written;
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
    if (!source.spectrum_done) {
        if (!compute_spectrum(source.pixels, source.size.columns, source.size.rows, source.stride, source.centred)) {
            show_error_box(&window, std::nullopt, "Not enough memory for FFT!");
            return;  // a spectrum caption over the unchanged image would mislead
        }
        source.spectrum_done = true;
    }

    std::string name;
    if (!make_spectrum_file(name)) {
        show_error_box(&window, "Compute FFT", "Cannot create the spectrum file " + name);
        return;
    }
    if (!write_spectrum_file(name, source)) {
        std::remove(name.c_str());
        show_error_box(&window, "Compute FFT", "Cannot write the spectrum file " + name);
        return;
    }

    const auto [left, top] = window.outer_position();
    const std::string line = spectrum_command_line(spectrum_prefix, left + spectrum_offset, top + spectrum_offset, name);
    const bool fits = line.size() <= spectrum_command_limit;
    if (fits && start_command_line(line)) return;
    if (!fits) std::remove(name.c_str());  // refused whole, so no viewer will ever delete it
    show_error_box(&window, "Couldnot execute:", std::string_view(line).substr(0, spectrum_command_limit));
}
