// "Compute FFT": the amplitude spectrum of the shown image, written to a new
// temporary TOV file and shown by a further viewer 30 pixels right of and
// below this window; "Log Spectrum" likewise for the log-scaled spectrum.
//
// The log spectrum is computed here, from the grey values of the image shown,
// and not by the spectrum's own viewer: that one holds only the clamped
// magnitudes of its file, while the scale needs them unclamped.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tov_file.h"

class PictureWindow;

inline constexpr std::size_t spectrum_command_limit = 299;
inline constexpr int spectrum_offset = 30;

struct SpectrumSource {
    const TovHeader& header;              // copied into the spectrum file
    ImageSize size;
    std::span<const std::uint8_t> pixels;  // grey values, rows `stride` apart
    int stride = 0;
    bool centred = true;
    std::vector<std::uint8_t>& spectrum;  // the transform runs once per window: empty until then
};

// "%s -xy %d %d %s".
std::string spectrum_command_line(std::string_view spectrum_prefix, int x, int y, std::string_view file_name);

// The log spectrum's source: the image's grey values, columns x rows.
struct LogSpectrumSource {
    const TovHeader& header;
    ImageSize size;
    std::vector<std::uint8_t> pixels;
    bool centred = true;
};

// The spectrum prefix with its captions "FFT of ..." made "Log FFT of ...";
// without a caption it gains "Log FFT".
std::string log_spectrum_prefix(std::string_view spectrum_prefix);

// Transforms the pixels on the first call, then writes a new spectrum file
// and starts a viewer for it from `spectrum_prefix`. Every failure is shown
// in an error box owned by `window`, and stops the command.
void launch_spectrum_viewer(PictureWindow& window, SpectrumSource source, std::string_view spectrum_prefix);

// "Log Spectrum": the log-scaled spectrum of the grey values (see
// compute_log_spectrum), written to a new spectrum file and shown by a further
// viewer, at the same place as Compute FFT's and with "Log FFT of" for its
// caption. Failures as there.
void launch_log_spectrum_viewer(PictureWindow& window, LogSpectrumSource source, std::string_view spectrum_prefix);
