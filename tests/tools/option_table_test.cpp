// The option table of tovtool's subcommands: steps are taken in the table's
// order, the first refusal is the usage error, and absent options keep their
// fields' defaults.
#include "option_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The record the table fills. A shape of 0 means none was chosen, which works because the choices
// below start at 1.
struct Line {
    std::vector<std::string> files;
    int size = 8;
    int shape = 0;
    bool wide = false;
    std::optional<std::string> name;
};

constexpr Choice<int> shapes[] = {{"square", 1}, {"round", 2}, {"flat", 3}};
constexpr Choice<int> two_sizes[] = {{"4", 4}, {"8", 8}};

// A flag's own step, which can look at fields set earlier. It depends on the shape row standing
// before the wide row in the table; the order of the words typed does not matter.
Result<void> wide_needs_a_shape(Line& line, std::string_view) {
    if (line.shape == 0) return Failure{"--wide needs --shape"};
    line.wide = true;
    return {};
}

// The order of the rows is behaviour: it decides which of several mistakes is reported. The
// whole-line check comes last because it needs both the name and the size.
const CommandLine<Line> table{"test", &Line::files, {
    count_files<Line>(1, 2, "expected IN and maybe OUT"),
    choice_option("shape", &Line::shape, shapes, "--shape is needed"),
    integer_option("size", &Line::size, 1, 99),
    option<Line>("wide", OptionKind::flag, wide_needs_a_shape),
    text_option("name", &Line::name),
    check_line<Line>([](Line& line, const Arguments&) -> Result<void> {
        if (line.name && line.size > 10) return Failure{"--name needs a size of 10 or less"};
        return {};
    }),
}};

// Reads in two stages, as a subcommand would: the words are first sorted against the table's
// options, then the table's steps run. A refusal from either stage is passed on unchanged.
Result<Line> read(std::vector<std::string> words) {
    auto sorted = parse_arguments(words, table.options());
    if (!sorted) return Failure{sorted.error()};
    return table.read(*sorted);
}

TEST(OptionTable, StepsAreTakenInTheTablesOrderAndTheFirstRefusalCounts) {
    struct Case {
        std::vector<std::string> words;
        std::string refusal;  // empty: read
    };
    const Case cases[] = {
        {{"--shape", "oval", "--size", "0"}, "expected IN and maybe OUT"},  // the files before any option
        {{"in", "--size", "0"}, "--shape is needed"},
        {{"in", "--shape", "oval", "--size", "0"}, "--shape must be square, round or flat, not 'oval'"},
        {{"in", "--shape", "flat", "--size", "0"}, "--size must be a whole number from 1 to 99, not '0'"},
        {{"in", "--shape", "flat", "--size", "20", "--name", "n"}, "--name needs a size of 10 or less"},
        {{"in", "--wide", "--shape=round", "--name", "n"}, ""},
        {{"in", "out", "--shape", "square"}, ""},
        {{"in", "out", "extra", "--shape", "square"}, "expected IN and maybe OUT"},
    };
    for (const Case& c : cases) {
        auto line = read(c.words);
        // Success is turned into an empty string, so one comparison covers both the refused and
        // the accepted lines.
        EXPECT_EQ(line ? std::string() : line.error(), c.refusal) << c.words.size() << " words";
    }
    auto line = read({"in", "--wide", "--shape=round", "--name", "n"});
    ASSERT_TRUE(line);
    EXPECT_EQ(line->files, std::vector<std::string>{"in"});
    EXPECT_EQ(line->shape, 2);
    EXPECT_EQ(line->size, 8) << "an absent option keeps its field's default";
    EXPECT_TRUE(line->wide);
    EXPECT_EQ(line->name, "n");
}

TEST(OptionTable, TheWordSorterKnowsTheTablesOptionsAndTheirKinds) {
    // These lines also lack --shape, yet that is not what is reported: the word sorter refuses
    // them before any step of the table runs.
    EXPECT_EQ(read({"in", "--wide=yes"}).error(), "--wide takes no value");
    EXPECT_EQ(read({"in", "--size"}).error(), "--size needs a value");
    EXPECT_EQ(read({"in", "--colour", "red"}).error(), "unknown option --colour");
    EXPECT_EQ(choice_refusal("size", std::vector<std::string_view>{"4", "8"}, "5"), "--size must be 4 or 8, not '5'");
    // The step is called directly, without sorter or table. The size starts at 8, so finding 4
    // afterwards shows that the step wrote the field.
    const Step<Line> sizes = choice_option("size", &Line::size, two_sizes);
    Line line;
    EXPECT_TRUE(sizes.read(line, "4"));
    EXPECT_EQ(line.size, 4);
}

}  // namespace
