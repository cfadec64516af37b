/*
 * Looks up, converts and describes coder parameters, driven by a technique's parameter table.
 * Values lie in a plain vector parallel to the table, so a key is first turned into a row index
 * and that index picks the value. The choice functions translate between a row's positions and its
 * values, and start_values and table_caption build on them and on parameter_on to treat a whole
 * table.
 */
#include "coder.h"

#include <cstdio>
#include <cstdlib>

const CoderParameter* parameter_named(std::span<const CoderParameter> table, std::string_view key) {
    for (const CoderParameter& row : table)
        if (row.key == key) return &row;
    return nullptr;
}

namespace {

std::size_t row_index(std::span<const CoderParameter> table, std::string_view key) {
    for (std::size_t k = 0; k < table.size(); ++k)
        if (table[k].key == key) return k;
    // A string_view need not end in a null, so the length is passed along with the pointer.
    std::fprintf(stderr, "no parameter '%.*s' in the table\n", int(key.size()), key.data());
    std::abort();
}

}  // namespace

double value_of(std::span<const CoderParameter> table, const ParameterValues& values, std::string_view key) {
    const std::size_t k = row_index(table, key);
    // A vector shorter than the table reads as 0 for the rows it lacks.
    return k < values.size() ? values[k] : 0.0;
}

int int_value_of(std::span<const CoderParameter> table, const ParameterValues& values, std::string_view key) {
    return int(value_of(table, values, key));
}

void set_value(std::span<const CoderParameter> table, ParameterValues& values, std::string_view key, double value) {
    const std::size_t k = row_index(table, key);
    // Grows to the whole table at once, with zeros in the new rows, so values can be set in any
    // order from an empty vector.
    if (values.size() < table.size()) values.resize(table.size());
    values[k] = value;
}

namespace {

bool counts_numbers(const CoderParameter& row) { return row.kind == ParameterKind::bar && row.choices.empty(); }

std::string number_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

int choice_count(const CoderParameter& row) {
    if (row.kind == ParameterKind::check) return 2;
    // Both ends count: low 2 and high 8 give 7 positions, with values 2 to 8.
    if (counts_numbers(row)) return int(row.high - row.low) + 1;
    return int(row.choices.size());
}

double choice_value(const CoderParameter& row, int position) {
    if (row.kind == ParameterKind::check) return position != 0 ? 1.0 : 0.0;
    // A position outside the row stands for "off"; table_caption relies on this when it passes -1.
    if (position < 0 || position >= choice_count(row)) return row.off_value;
    if (counts_numbers(row)) return row.low + position;
    return row.choices[std::size_t(position)].value;
}

std::optional<int> choice_position(const CoderParameter& row, double value) {
    if (row.kind == ParameterKind::check) return value != 0.0 ? 1 : 0;
    // Compares exactly, which holds for values that came from choice_value; a value between two
    // choices has no position. Where two choices share a value, the first wins.
    for (int k = 0; k < choice_count(row); ++k)
        if (choice_value(row, k) == value) return k;
    return std::nullopt;
}

std::string choice_label(const CoderParameter& row, int position) {
    if (counts_numbers(row)) return number_text(choice_value(row, position));
    if (row.kind == ParameterKind::check || position < 0 || position >= choice_count(row)) return {};
    return std::string(row.choices[std::size_t(position)].label);
}

std::string choice_caption(const CoderParameter& row, int position) {
    // The range check comes before the indexing; whatever has no caption of its own falls through
    // to the label.
    if (!counts_numbers(row) && row.kind != ParameterKind::check && position >= 0 && position < choice_count(row)) {
        const std::string_view caption = row.choices[std::size_t(position)].caption;
        if (!caption.empty()) return std::string(caption);
    }
    return choice_label(row, position);
}

bool parameter_on(std::span<const CoderParameter> table, const ParameterValues& values, const CoderParameter& row) {
    // A `switched_by` that names no row of the table aborts in value_of.
    return row.switched_by.empty() || value_of(table, values, row.switched_by) != 0.0;
}

ParameterValues start_values(std::span<const CoderParameter> table) {
    ParameterValues values;
    for (const CoderParameter& row : table) values.push_back(choice_value(row, row.start));
    // A second pass, since a row may be switched by a check box further down the table, whose
    // value must already be there.
    for (std::size_t k = 0; k < table.size(); ++k)
        if (!parameter_on(table, values, table[k])) values[k] = table[k].off_value;
    return values;
}

ParameterValues absent_values(std::span<const CoderParameter> table) {
    ParameterValues values;
    for (const CoderParameter& row : table) values.push_back(row.absent);
    return values;
}

std::string table_caption(std::span<const CoderParameter> table, const ParameterValues& values) {
    std::string caption;
    for (std::size_t k = 0; k < table.size(); ++k) {
        const CoderParameter& row = table[k];
        if (row.caption.empty() || !parameter_on(table, values, row)) continue;
        if (row.kind == ParameterKind::check) {
            // Appended as it stands, not used as a format, so a percent sign here stays literal.
            if (values[k] != 0.0) caption += row.caption;
            continue;
        }
        // A value that matches no choice becomes position -1: a bar of plain numbers then shows
        // its off_value, a row with choices an empty text. `values` is indexed directly here, so
        // it must hold one value per row.
        const std::string shown = choice_caption(row, choice_position(row, values[k]).value_or(-1));
        char fragment[128];
        // The copy gives the format its terminating null. A fragment longer than 127 bytes is cut
        // off.
        std::snprintf(fragment, sizeof fragment, std::string(row.caption).c_str(), shown.c_str());
        caption += fragment;
    }
    return caption;
}
