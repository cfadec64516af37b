// What several tovtool subcommands share: the options of several tables, the
// DPCM table row, and whole files read, or written whole or not at all.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "arguments.h"
#include "option_table.h"
#include "random_source.h"
#include "result.h"
#include "tov_file.h"

// 0, or 0.0001..1: below that the gap between errors no longer fits the
// coders' 16-bit spacing.
Result<double> parse_error_probability(std::string_view option, std::string_view text);

// --errors P: a channel's bit error probability (parse_error_probability).
template <class Line>
Step<Line> probability_option(std::string_view name, double Line::*field) {
    return option<Line>(name, OptionKind::value, [name, field](Line& line, std::string_view text) -> Result<void> {
        auto value = parse_error_probability(name, text);
        if (!value) return Failure{value.error()};
        line.*field = *value;
        return {};
    });
}

// --seed S: a source that gives the low 16 bits of S. Without it the field
// keeps its default, the calendar time.
Result<SeedSource> parse_seed(std::string_view option, std::string_view text);

template <class Line>
Step<Line> seed_option(std::string_view name, SeedSource Line::*field) {
    return option<Line>(name, OptionKind::value, [name, field](Line& line, std::string_view text) -> Result<void> {
        auto seed = parse_seed(name, text);
        if (!seed) return Failure{seed.error()};
        line.*field = std::move(*seed);
        return {};
    });
}

// The DPCM coefficient table's row: `table`, else the image's base name;
// a name without a row gives a message listing the names there are.
Result<int> table_row_for(const std::optional<std::string>& table, const std::string& image_path);

// A whole regular file's bytes, when it holds at most `cap` (input_file.h);
// the failure begins with the path ("x.jpg: cannot open it: ...", "x.jpg: it
// is a FIFO").
Result<std::vector<std::uint8_t>> read_whole_file(const std::string& path, std::uint64_t cap);

// Creates or replaces `path` with `bytes`, whole or not at all: a file that
// could not be written whole leaves the old one as it was.
Result<void> write_whole_file(const std::string& path, std::span<const std::uint8_t> bytes);

// A refusal when an output names one of the inputs (the same file, also
// through a link or another path), before anything is written: the result
// would replace the picture it is made from.
Result<void> outputs_apart_from_inputs(std::span<const std::string> inputs, std::span<const std::string> outputs);

