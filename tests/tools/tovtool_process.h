// tovtool run as a process by the tool tests, and the figures it prints.
#pragma once

#include <cstdio>
#include <string>
#include <cstdint>
#include <vector>

#include "ssim.h"
#include "test_support.h"

// tovtool with these arguments, to its end: status, standard output and error.
inline ProcessResult tovtool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), TOVTOOL_PATH);
    return run_process(arguments);
}

// A figure as tovtool prints it, by the same printf format.
inline std::string formatted(const char* format, double value) {
    char text[96];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The SSIM line the coding subcommands print of `decoded` against `input`
// ("SSIM: \u2014" for a picture without one), from the library's measure.
inline std::string ssim_line(const std::vector<std::uint8_t>& input, const std::vector<std::uint8_t>& decoded,
                             int columns, int rows) {
    const auto figure = ssim({input, columns, rows}, decoded);
    if (!figure || !*figure) return "SSIM: \u2014\n";
    return "SSIM: " + formatted("%.4f", **figure) + "\n";
}
