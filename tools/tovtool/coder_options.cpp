/*
 * Turns an option's text into the double that a coder's parameter table holds, finds a coder by
 * its name and moves finished pictures out of a coding. A refused text comes back as a Failure for
 * the caller to report, while an unregistered coder name ends the process.
 */
#include "coder_options.h"

#include <cstdio>
#include <cstdlib>

Result<double> read_parameter(const CoderParameter& row, std::string_view text) {
    switch (row.form) {
        case ToolForm::flag: return 1.0;
        case ToolForm::integer: return double(TRY(parse_integer(row.key, text, long(row.low), long(row.high))));
        case ToolForm::real: return TRY(parse_real(row.key, text, row.low, row.high));
        case ToolForm::probability: return TRY(parse_error_probability(row.key, text));
        case ToolForm::words: break;
        case ToolForm::none: return Failure{"--" + std::string(row.key) + " is no option"};
    }
    std::vector<std::string_view> words;
    // The off word is tried before the choices, so it wins if both spell the same word. The list
    // of words is complete only when nothing matched, which is when the refusal needs it.
    if (!row.off_word.empty()) {
        if (text == row.off_word) return row.off_value;
        words.push_back(row.off_word);
    }
    for (const ParameterChoice& choice : row.choices) {
        if (choice.word == text) return choice.value;
        words.push_back(choice.word);
    }
    return Failure{choice_refusal(row.key, words, text)};
}

const CoderDescriptor& tool_coder(std::string_view name) {
    const CoderDescriptor* coder = coder_named(name);
    if (!coder) {
        std::fprintf(stderr, "tovtool: no coder '%.*s' in the registry\n", int(name.size()), name.data());
        std::abort();
    }
    return *coder;
}


CodedImages tool_pictures(Coded coded, std::size_t count) {
    CodedImages images;
    // Stops at the shorter of count and the pictures present, so the result can hold fewer than
    // count.
    for (std::size_t k = 0; k < count && k < coded.pictures.size(); ++k)
        images.push_back(std::move(coded.pictures[k].pixels));
    return images;
}
