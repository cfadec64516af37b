// The options of a coding subcommand that are its technique's parameters
// (coder.h): each row of the descriptor's table read as tovtool takes it, into
// the line's values, so that the option, its range and its refusals are the
// table's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "coder.h"
#include "coding_pipeline.h"
#include "option_table.h"
#include "tool_support.h"

// The row's value from the option's text, or the refusal.
Result<double> read_parameter(const CoderParameter& row, std::string_view text);

// The option of the row `key` of `coder`'s table, stored into `values`.
template <class Line>
Step<Line> parameter_option(const CoderDescriptor& coder, std::string_view key, ParameterValues Line::*values) {
    const CoderParameter& row = *parameter_named(coder.parameters, key);
    const std::span<const CoderParameter> table = coder.parameters;
    return option<Line>(
        row.key, row.form == ToolForm::flag ? OptionKind::flag : OptionKind::value,
        [&row, table, values](Line& line, std::string_view text) -> Result<void> {
            const double value = TRY(read_parameter(row, text));
            set_value(table, line.*values, row.key, value);
            return {};
        },
        row.needed);
}

// The coding subcommands' descriptor by name (a programming error when none).
const CoderDescriptor& tool_coder(std::string_view name);

// The first `count` pictures of a coding, for as many output files.
CodedImages tool_pictures(Coded coded, std::size_t count);
