// Command-line arguments of one tovtool subcommand: positional words, options
// with a value (--bits 3 or --bits=3) and flags (--odd).
#pragma once

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

struct OptionSpec {
    std::string_view name;  // without the leading "--"
    bool takes_value;
};

struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string, std::less<>> values;
    std::set<std::string, std::less<>> flags;

    bool has(std::string_view name) const { return values.contains(name) || flags.contains(name); }
    std::optional<std::string> value(std::string_view name) const;
};

// "--help" is always accepted as a flag and the options every subcommand
// takes ("--threads N") as options beside its own. "--" ends the options.
Result<Arguments> parse_arguments(std::span<const std::string> words, std::span<const OptionSpec> options);
std::span<const OptionSpec> options_of_every_subcommand();

// A whole decimal number within [low, high], or a message naming the option.
Result<long> parse_integer(std::string_view option, std::string_view text, long low, long high);
// A decimal real within [low, high], or a message naming the option.
Result<double> parse_real(std::string_view option, std::string_view text, double low, double high);
