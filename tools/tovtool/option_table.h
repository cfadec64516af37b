// A subcommand's command line as a table: the steps that read the sorted
// words (arguments.h) into the subcommand's own struct, in the order they are
// read. Most steps are options bound to a field; the others count the files
// or check what several options say together. The first step that refuses
// gives the usage error.
//
//   const CommandLine<PcmLine> pcm_line{"pcm", &PcmLine::files, {
//       count_files<PcmLine>(2, 2, "expected IN.TOV and OUT.TOV"),
//       integer_option("bits", &PcmLine::bits, 0, 7),
//       ...}};
//
// The table also gives the option names that the word sorter knows.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "arguments.h"
#include "result.h"

enum class OptionKind { flag, value };

template <class Line>
struct Step {
    enum class What { option, files, check };
    What what = What::option;
    // An option: its name without "--", and what stores its text (empty for
    // a flag) into the line. `needed` is the refusal when it is absent; an
    // option without it may be absent and leaves its field as it was.
    std::string_view name;
    OptionKind kind = OptionKind::value;
    std::function<Result<void>(Line& line, std::string_view text)> read;
    std::string_view needed;
    // The files: how many words are not options, and the refusal otherwise.
    std::size_t least = 0, most = 0;
    std::string_view refusal;
    // A check between the options, which may look at any of the words.
    std::function<Result<void>(Line& line, const Arguments& words)> check;
};

template <class Line>
class CommandLine {
public:
    CommandLine(std::string_view subcommand, std::vector<std::string> Line::*files, std::vector<Step<Line>> steps)
        : subcommand_(subcommand), files_(files), steps_(std::move(steps)) {
        for (const Step<Line>& step : steps_)
            if (step.what == Step<Line>::What::option)
                specs_.push_back({step.name, step.kind == OptionKind::value});
    }

    std::string_view subcommand() const { return subcommand_; }
    std::span<const OptionSpec> options() const { return specs_; }

    Result<Line> read(const Arguments& words) const {
        Line line;
        line.*files_ = words.positional;
        for (const Step<Line>& step : steps_)
            if (auto done = take(step, line, words); !done) return Failure{done.error()};
        return line;
    }

private:
    Result<void> take(const Step<Line>& step, Line& line, const Arguments& words) const {
        switch (step.what) {
            case Step<Line>::What::files: {
                const std::size_t count = (line.*files_).size();
                if (count < step.least || count > step.most) return Failure{std::string(step.refusal)};
                return {};
            }
            case Step<Line>::What::check: return step.check(line, words);
            case Step<Line>::What::option: break;
        }
        if (!words.has(step.name)) {
            if (!step.needed.empty()) return Failure{std::string(step.needed)};
            return {};
        }
        if (!step.read) return {};  // read by a check of the table
        return step.read(line, step.kind == OptionKind::value ? *words.value(step.name) : std::string());
    }

    std::string_view subcommand_;
    std::vector<std::string> Line::*files_;
    std::vector<Step<Line>> steps_;
    std::vector<OptionSpec> specs_;
};

// --- The steps -----------------------------------------------------------

template <class Line>
Step<Line> count_files(std::size_t least, std::size_t most, std::string_view refusal) {
    Step<Line> step;
    step.what = Step<Line>::What::files;
    step.least = least;
    step.most = most;
    step.refusal = refusal;
    return step;
}

inline constexpr std::size_t any_number = std::size_t(-1);

template <class Line>
Step<Line> check_line(std::function<Result<void>(Line& line, const Arguments& words)> check) {
    Step<Line> step;
    step.what = Step<Line>::What::check;
    step.check = std::move(check);
    return step;
}

// An option with a reader of its own.
template <class Line>
Step<Line> option(std::string_view name, OptionKind kind,
                  std::function<Result<void>(Line& line, std::string_view text)> read,
                  std::string_view needed = {}) {
    Step<Line> step;
    step.name = name;
    step.kind = kind;
    step.read = std::move(read);
    step.needed = needed;
    return step;
}

template <class Line>
Step<Line> flag_option(std::string_view name, bool Line::*field) {
    return option<Line>(name, OptionKind::flag, [field](Line& line, std::string_view) -> Result<void> {
        line.*field = true;
        return {};
    });
}

// The text as it is; `Text` is std::string or std::optional<std::string>.
template <class Line, class Text>
Step<Line> text_option(std::string_view name, Text Line::*field, std::string_view needed = {}) {
    return option<Line>(
        name, OptionKind::value,
        [field](Line& line, std::string_view text) -> Result<void> {
            line.*field = std::string(text);
            return {};
        },
        needed);
}

// A whole number within [low, high] (parse_integer's refusal).
template <class Line, class Number>
Step<Line> integer_option(std::string_view name, Number Line::*field, long low, long high,
                          std::string_view needed = {}) {
    return option<Line>(
        name, OptionKind::value,
        [name, field, low, high](Line& line, std::string_view text) -> Result<void> {
            auto value = parse_integer(name, text, low, high);
            if (!value) return Failure{value.error()};
            line.*field = *value;
            return {};
        },
        needed);
}

// A real within [low, high] (parse_real's refusal).
template <class Line>
Step<Line> real_option(std::string_view name, double Line::*field, double low, double high) {
    return option<Line>(name, OptionKind::value,
                        [name, field, low, high](Line& line, std::string_view text) -> Result<void> {
                            auto value = parse_real(name, text, low, high);
                            if (!value) return Failure{value.error()};
                            line.*field = *value;
                            return {};
                        });
}

// One of a few words, each standing for a value; anything else is refused
// with "--NAME must be A, B or C, not 'X'".
template <class Value>
struct Choice {
    std::string_view word;
    Value value;
};

std::string choice_refusal(std::string_view name, std::span<const std::string_view> words, std::string_view text);

// The choices are a table of their own with static storage.
template <class Line, class Field, class Value, std::size_t count>
Step<Line> choice_option(std::string_view name, Field Line::*field, const Choice<Value> (&choices)[count],
                         std::string_view needed = {}) {
    const std::span<const Choice<Value>> table(choices);
    return option<Line>(
        name, OptionKind::value,
        [name, field, table](Line& line, std::string_view text) -> Result<void> {
            for (const Choice<Value>& choice : table)
                if (choice.word == text) {
                    line.*field = choice.value;
                    return {};
                }
            std::vector<std::string_view> words;
            for (const Choice<Value>& choice : table) words.push_back(choice.word);
            return Failure{choice_refusal(name, words, text)};
        },
        needed);
}

// The line of a subcommand that takes files and no options.
struct FilesOnly {
    std::vector<std::string> files;
};
