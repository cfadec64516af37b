// A table of text cells, printed with aligned columns for the terminal or as
// a Markdown table for bench/RESULTS.md.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct TextTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

std::string as_text(const TextTable& table);
std::string as_markdown(const TextTable& table);

// A number with `decimals` places.
std::string format_number(double value, int decimals);
// A ratio as "2.05×" ("12.3×" from 10 on) and milliseconds to about three
// digits; "n/a" for a figure that was not measured.
std::string ratio_text(const std::optional<double>& ratio);
std::string ms_text(const std::optional<double>& ms);
