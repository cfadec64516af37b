// The input as a tovtool argument list: the first byte picks a subcommand's
// option table, the rest are words separated by NUL bytes. Each word is also
// read as a whole number and as a real with the ranges the subcommands use.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "arguments.h"
#include "fuzz_support.h"
#include "tovtool_option_tables.h"

namespace {

struct IntegerRange {
    long low, high;
};
// Both bounds are inclusive. No long lies outside the last pair, so with it a refusal can only
// come from the word itself.
const IntegerRange integer_ranges[] = {{0, 7},     {1, 6},          {0, 3},         {4, 16},
                                       {1, 256},   {1, 99},         {1, 100},       {1, 1000000},
                                       {0, 999999999}, {0, 2147483647}, {LONG_MIN, LONG_MAX}};
struct RealRange {
    double low, high;
};
// The last pair admits the infinities by comparison alone, which is why check_numbers also asks
// for a finite value.
const RealRange real_ranges[] = {{0.0, 16.0}, {0.0, 1.0}, {-HUGE_VAL, HUGE_VAL}};

// The subcommand's own option of that name, else one that every subcommand takes.
const OptionSpec* find_spec(std::span<const OptionSpec> table, const std::string& name) {
    for (const OptionSpec& spec : table)
        if (spec.name == name) return &spec;
    for (const OptionSpec& spec : options_of_every_subcommand())
        if (spec.name == name) return &spec;
    // A null result is a normal answer, so callers test it before they look at takes_value.
    return nullptr;
}

void check_parse(const std::vector<std::string>& words, std::span<const OptionSpec> table) {
    const auto parsed = parse_arguments(words, table);
    if (!parsed.ok()) {
        fuzz_check(parsed.error().compare(0, 2, "--") == 0 || parsed.error().compare(0, 15, "unknown option ") == 0,
                   "a refusal names the option");
        return;
    }
    for (const auto& [name, value] : parsed->values) {
        const OptionSpec* spec = find_spec(table, name);
        fuzz_check(spec && spec->takes_value, "only options that take a value have one");
    }
    for (const std::string& name : parsed->flags) {
        const OptionSpec* spec = find_spec(table, name);
        // "help" passes by name alone, so it needs no entry in either table.
        fuzz_check(name == "help" || (spec && !spec->takes_value), "only flags and --help are flags");
    }
    // Fewer results than words is fine, since an option and its value can be two words that give
    // one entry.
    fuzz_check(parsed->positional.size() + parsed->values.size() + parsed->flags.size() <= words.size(),
               "every result comes from a word of its own");
    // Positional words keep their order: each is found after the one before.
    std::size_t at = 0;
    // Stepping past each match makes a repeated word need its own occurrence: for words a b a and
    // positionals a a, the first match leaves at = 1, the second skips b, matches index 2 and
    // leaves 3.
    for (const std::string& word : parsed->positional) {
        while (at < words.size() && words[at] != word) ++at;
        fuzz_check(at < words.size(), "positional words are words, in order");
        ++at;
    }
}

void check_numbers(const std::string& word) {
    for (const IntegerRange& range : integer_ranges) {
        const auto value = parse_integer("n", word, range.low, range.high);
        if (!value.ok()) {
            fuzz_check(value.error().compare(0, 4, "--n ") == 0, "an integer's refusal names its option");
            continue;
        }
        fuzz_check(*value >= range.low && *value <= range.high, "an accepted integer lies in its range");
        char* end = nullptr;
        // strtol skips leading white space and takes a plus sign, so the character test rules
        // those out first. The end test catches a sign further in: for "1-2" strtol stops after
        // one character, not three.
        fuzz_check(word.find_first_not_of("-0123456789") == std::string::npos &&
                       std::strtol(word.c_str(), &end, 10) == *value && end == word.c_str() + word.size(),
                   "an accepted integer is the whole word's decimal value");
    }
    for (const RealRange& range : real_ranges) {
        const auto value = parse_real("r", word, range.low, range.high);
        if (!value.ok()) {
            fuzz_check(value.error().compare(0, 4, "--r ") == 0, "a real's refusal names its option");
            continue;
        }
        fuzz_check(std::isfinite(*value) && *value >= range.low && *value <= range.high,
                   "an accepted real is finite and lies in its range");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader reader(std::span(data, size));
    // The modulo maps any first byte to a valid table. Empty input reads as byte 0, so it takes
    // the first table with no words.
    const std::span<const OptionSpec> table =
        fuzz_tables::tables[reader.byte() % std::size(fuzz_tables::tables)].options;
    const auto rest = reader.rest();
    std::vector<std::string> words;
    if (!rest.empty()) {
        // The first word exists before any byte is read, so n NULs give n + 1 words: the bytes a,
        // NUL, NUL, b become "a", "" and "b", and a trailing NUL leaves an empty last word.
        words.emplace_back();
        for (std::uint8_t c : rest) {
            if (c == 0)
                words.emplace_back();
            else
                words.back().push_back(char(c));
        }
    }
    check_parse(words, table);
    // The numbers are checked even for a list that parse_arguments refused, because check_parse
    // returns normally on a refusal.
    for (const std::string& word : words) check_numbers(word);
    return 0;
}
