/*
 * Sorts a subcommand's words into positionals, values and flags, and turns option texts into
 * numbers within bounds. parse_arguments checks names against the option tables but leaves values
 * as text; the caller then passes them to parse_integer or parse_real. Failures come back as
 * messages that name the option.
 */
#include "arguments.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Only options with a value are found here; a flag gives nullopt even when has says true.
std::optional<std::string> Arguments::value(std::string_view name) const {
    auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

namespace {

const OptionSpec common_options[] = {{"threads", true}};

}  // namespace

std::span<const OptionSpec> options_of_every_subcommand() { return common_options; }

Result<Arguments> parse_arguments(std::span<const std::string> words, std::span<const OptionSpec> options) {
    Arguments arguments;
    bool options_ended = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A single dash does not make an option: "-5" and "-" are positional, as is everything
        // after "--".
        if (options_ended || word.size() < 2 || word.compare(0, 2, "--") != 0) {
            arguments.positional.push_back(word);
            continue;
        }
        if (word == "--") {
            options_ended = true;
            continue;
        }
        std::string name = word.substr(2);
        std::optional<std::string> inline_value;
        // Splits at the first '=', so --name=a=b gives "a=b", and --name= gives an empty value
        // rather than none.
        if (auto equals = name.find('='); equals != std::string::npos) {
            inline_value = name.substr(equals + 1);
            name.resize(equals);
        }
        if (name == "help") {
            arguments.flags.insert(name);
            continue;
        }
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& option : options_of_every_subcommand())
            if (option.name == name) spec = &option;
        // Searched second, so a subcommand's own option wins over a common one of the same name.
        for (const OptionSpec& option : options)
            if (option.name == name) spec = &option;
        if (!spec) return Failure{"unknown option --" + name};
        if (!spec->takes_value) {
            if (inline_value) return Failure{"--" + name + " takes no value"};
            arguments.flags.insert(name);
        } else if (inline_value) {
            arguments.values[name] = *inline_value;
        } else if (i + 1 < words.size()) {
            // The next word is taken whatever it looks like, so negative numbers work; a repeated
            // option keeps its last value.
            arguments.values[name] = words[++i];
        } else {
            return Failure{"--" + name + " needs a value"};
        }
    }
    return arguments;
}

Result<long> parse_integer(std::string_view option, std::string_view text, long low, long high) {
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that doesn't fit, so "3x" is caught by the end test,
    // and a number too large for long by the error code.
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return Failure{"--" + std::string(option) + " must be a whole number from " + std::to_string(low) + " to " +
                       std::to_string(high) + ", not '" + std::string(text) + "'"};
    return value;
}

namespace {

std::string format_number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

Result<double> parse_real(std::string_view option, std::string_view text, double low, double high) {
    // strtod needs a terminating zero, which a string_view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // Empty text would pass the end test and count as 0, and a NaN would pass both range
    // comparisons, so each has its own test.
    if (copy.empty() || end != copy.c_str() + copy.size() || !std::isfinite(value) || value < low || value > high)
        return Failure{"--" + std::string(option) + " must be a number from " + format_number(low) + " to " +
                       format_number(high) + ", not '" + copy + "'"};
    return value;
}
