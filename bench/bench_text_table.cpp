/*
 * Lays out tables of text cells for the terminal or as Markdown, and formats the numbers that go
 * into them. The terminal form first measures each column over header and rows, then pads to that
 * width; the header fixes the number of columns. Markdown needs no widths.
 */
#include "bench_text_table.h"

#include <algorithm>
#include <cstdio>

namespace {

// Cells hold UTF-8 (², ×, ≤): count characters, not bytes.
std::size_t width(const std::string& text) {
    // "²" is the bytes C2 B2: C2 counts, B2 is a continuation byte (10xxxxxx) and does not, so the
    // width is 1.
    return std::size_t(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The target must be at least the width of the text, or the unsigned subtraction wraps; as_text
// ensures it by taking the column's maximum.
std::string padded(const std::string& text, std::size_t to) { return text + std::string(to - width(text), ' '); }

std::string line(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths, const char* gap) {
    std::string out;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const std::string cell = i < cells.size() ? cells[i] : "";
        out += i + 1 < widths.size() ? padded(cell, widths[i]) + gap : cell;
    }
    return out + "\n";
}

}  // namespace

std::string as_text(const TextTable& table) {
    std::vector<std::size_t> widths(table.header.size());
    for (std::size_t i = 0; i < widths.size(); ++i) {
        widths[i] = width(table.header[i]);
        for (const auto& row : table.rows)
            if (i < row.size()) widths[i] = std::max(widths[i], width(row[i]));
    }
    std::string out = line(table.header, widths, "  ");
    std::size_t total = 0;
    for (std::size_t w : widths) total += w + 2;
    // No gap follows the last column, hence the 2 less: widths 5 and 7 give a rule of 14. The
    // header needs at least one column.
    out += std::string(total - 2, '-') + "\n";
    for (const auto& row : table.rows) out += line(row, widths, "  ");
    return out;
}

std::string as_markdown(const TextTable& table) {
    const auto row_text = [](const std::vector<std::string>& cells) {
        std::string out = "|";
        for (const std::string& cell : cells) out += " " + cell + " |";
        return out + "\n";
    };
    std::string out = row_text(table.header) + "|";
    for (std::size_t i = 0; i < table.header.size(); ++i) out += " --- |";
    out += "\n";
    for (const auto& row : table.rows) out += row_text(row);
    return out;
}

std::string format_number(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string ratio_text(const std::optional<double>& ratio) {
    if (!ratio) return "n/a";
    // The unrounded value picks the decimals, so 9.996 prints as 10.00×.
    return format_number(*ratio, *ratio < 10 ? 2 : 1) + "×";
}

std::string ms_text(const std::optional<double>& ms) {
    if (!ms) return "n/a";
    return format_number(*ms, *ms < 1 ? 3 : (*ms < 100 ? 2 : 1));
}
