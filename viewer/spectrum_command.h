// "Compute FFT": the amplitude spectrum of the shown image, written to a new
// temporary TOV file and shown by a further viewer 30 pixels right of and
// below this window.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tov_file.h"

class PictureWindow;

inline constexpr std::size_t spectrum_command_limit = 299;
inline constexpr int spectrum_offset = 30;

struct SpectrumSource {
    const TovHeader& header;        // copied into the spectrum file
    ImageSize size;
    std::span<std::uint8_t> pixels;  // grey values; the spectrum once transformed
    int stride = 0;
    bool centred = true;
    bool& spectrum_done;            // the transform runs once per window
};

// "%s -xy %d %d %s".
std::string spectrum_command_line(std::string_view spectrum_prefix, int x, int y, std::string_view file_name);

// Transforms the pixels on the first call, then writes a new spectrum file
// and starts a viewer for it from `spectrum_prefix`. Every failure is shown
// in an error box owned by `window`, and stops the command.
void launch_spectrum_viewer(PictureWindow& window, SpectrumSource source, std::string_view spectrum_prefix);
