// The argument fuzzer's copies of the option tables are the subcommands'
// own: same names, same kinds, and a copy for every subcommand that has
// options. A copy that fell behind made the fuzzer refuse --threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "subcommands.h"
#include "tovtool_option_tables.h"

namespace {

std::set<std::pair<std::string, bool>> as_set(std::span<const OptionSpec> options) {
    std::set<std::pair<std::string, bool>> names;
    for (const OptionSpec& option : options) names.emplace(std::string(option.name), option.takes_value);
    return names;
}

TEST(FuzzOptionTables, EveryCopyIsItsSubcommandsTable) {
    for (const fuzz_tables::Table& copy : fuzz_tables::tables) {
        if (copy.subcommand.empty()) continue;
        SCOPED_TRACE(std::string(copy.subcommand));
        const auto all = subcommands();
        const auto real = std::find_if(all.begin(), all.end(),
                                       [&](const Subcommand& subcommand) { return subcommand.name == copy.subcommand; });
        ASSERT_NE(real, all.end()) << "no such subcommand";
        EXPECT_EQ(as_set(copy.options), as_set(real->options));
    }
}

TEST(FuzzOptionTables, EverySubcommandWithOptionsHasACopy) {
    for (const Subcommand& subcommand : subcommands()) {
        if (subcommand.options.empty()) continue;
        const bool copied = std::any_of(std::begin(fuzz_tables::tables), std::end(fuzz_tables::tables),
                                        [&](const fuzz_tables::Table& copy) { return copy.subcommand == subcommand.name; });
        EXPECT_TRUE(copied) << subcommand.name << " has options the fuzzer never tries";
    }
}

}  // namespace
