/*
 * Turns a viewer's command line into ViewerOptions in two steps: the text is cut into words, then
 * the words are read from left to right. Mistakes do not stop the reading; each adds a box and the
 * next word follows. Program arguments are first joined into one line, with the places of those
 * given whole noted, so both entry points keep the same limits on length and word count.
 */
#include "command_line.h"

#include <algorithm>

namespace {

bool is_white(char c) { return c == ' ' || (c >= 9 && c <= 13); }

std::string decode_caption(std::string word) {
    std::replace(word.begin(), word.end(), '~', ' ');
    return word;
}

// A caption word as a spectrum viewer's command line carries it: one word,
// its blanks as tildes.
std::string caption_word(std::string word) {
    // All white space is replaced, tabs included, so that the caption is still one word when the
    // spectrum viewer splits its own line.
    std::replace_if(word.begin(), word.end(), is_white, '~');
    return word;
}

ViewerBox unrecognised(const std::string& word) { return {word, "Un-recognized flag!"}; }

// A word longer than the field that takes it is refused, never cut into
// another name; the box shows it whole.
ViewerBox too_long(const std::string& word, const char* field, std::size_t limit) {
    return {word, std::string("The ") + field + " is longer than " + std::to_string(limit) + " characters!"};
}

// An argument of nothing but white space is not given whole; in the joined line it merely
// separates its neighbours.
bool given_whole(const std::string& argument) {
    return !argument.empty() && argument[0] != '-' && std::any_of(argument.begin(), argument.end(), is_white) &&
           !std::all_of(argument.begin(), argument.end(), is_white);
}

ViewerOptions parse_viewer_words(const std::vector<std::string>& words, bool too_many, ViewerVariant variant,
                                 std::string_view own_path) {
    ViewerOptions options;
    if (too_many) options.boxes.push_back({std::nullopt, "Too many options in command line!"});
    const bool spectrum = has_spectrum(variant);
    if (spectrum) options.spectrum_prefix = std::string(own_path.substr(0, spectrum_prefix_limit));

    for (std::size_t i = 0; i < words.size(); ++i) {
        // The splitter returns no empty words, so word[0] below exists.
        const std::string& word = words[i];
        if (word == "-caption") {
            if (i + 1 >= words.size()) {
                options.boxes.push_back(unrecognised(word));
                continue;
            }
            // The index moves on before the length is tested, so a refused caption is used up and
            // not read as a file name.
            const std::string& caption = words[++i];
            if (caption.size() > viewer_caption_limit) {
                options.boxes.push_back(too_long(caption, "caption", viewer_caption_limit));
                continue;
            }
            if (spectrum) {
                // Each caption is added to the prefix, while options.caption keeps only the last.
                // The fixed text is 17 characters long, so an own path of 100 leaves 399 - 100 -
                // 17 = 282 for the first caption. If it does not fit, neither prefix nor caption
                // changes.
                const std::string grown = options.spectrum_prefix + " -caption FFT~of~" + caption_word(caption);
                if (grown.size() > spectrum_prefix_limit) {
                    options.boxes.push_back(too_long(caption, "spectrum command", spectrum_prefix_limit));
                    continue;
                }
                options.spectrum_prefix = grown;
            }
            options.caption = decode_caption(caption);
        } else if (word == "-xy") {
            // Both values must be there. If only one word follows, the box names -xy and that word
            // is then read by itself.
            if (i + 2 >= words.size()) {
                options.boxes.push_back(unrecognised(word));
                continue;
            }
            options.pos_x = decimal_value(words[++i]);
            options.pos_y = decimal_value(words[++i]);
        } else if (word[0] == '-') {
            options.boxes.push_back(unrecognised(word));
        } else if (word.size() > file_name_limit) {
            options.boxes.push_back(too_long(word, "file name", file_name_limit));
            options.file_name_refused = true;
        } else {
            options.file_name = word;
        }
    }
    // One accepted name outweighs a refused one, whichever came first, but the box of the refused
    // name stays.
    if (!options.file_name.empty()) options.file_name_refused = false;
    return options;
}

}  // namespace

std::vector<std::string> split_viewer_words(std::string_view line, bool& too_many, std::span<const WholeWord> whole) {
    const std::string_view work = line.substr(0, command_line_work_area);
    // White space separates only outside the ranges given whole. The ranges count from the start
    // of the line, which cutting it to the work area does not shift.
    auto separates = [&](std::size_t i) {
        return is_white(work[i]) &&
               std::none_of(whole.begin(), whole.end(), [i](const WholeWord& w) { return i >= w.begin && i < w.end; });
    };
    std::vector<std::string> words;
    too_many = false;
    std::size_t i = 0;
    while (true) {
        while (i < work.size() && separates(i)) ++i;
        if (i >= work.size()) break;
        // With 29 words stored, the next takes everything left, blanks included. Even a 30th word
        // that ends the line sets too_many.
        if (words.size() == word_table_size - 1) {
            too_many = true;
            words.emplace_back(work.substr(i));  // the last word is the whole rest of the line
            break;
        }
        std::size_t end = i;
        while (end < work.size() && !separates(end)) ++end;
        words.emplace_back(work.substr(i, end - i));
        i = end;
    }
    return words;
}

std::int16_t decimal_value(std::string_view word) {
    std::size_t i = 0;
    while (i < word.size() && is_white(word[i])) ++i;
    bool negative = false;
    if (i < word.size() && (word[i] == '-' || word[i] == '+')) negative = word[i++] == '-';
    std::uint16_t value = 0;  // 16-bit arithmetic, wrapping as the field does
    // "70000" wraps to 70000 - 65536 = 4464, and "40000" stays 40000 here but returns as -25536.
    // The product is formed in unsigned int, where 65535 x 10 + 9 fits.
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) value = std::uint16_t(value * 10u + unsigned(word[i] - '0'));
    // Negated modulo 65536: "-5" becomes 65531, which reads as -5 once signed.
    if (negative) value = std::uint16_t(0u - value);
    return std::int16_t(value);
}

ViewerOptions parse_viewer_command_line(std::string_view line, ViewerVariant variant, std::string_view own_path) {
    bool too_many = false;
    const std::vector<std::string> words = split_viewer_words(line, too_many);
    return parse_viewer_words(words, too_many, variant, own_path);
}

ViewerOptions parse_viewer_arguments(std::span<const std::string> arguments, ViewerVariant variant,
                                     std::string_view own_path) {
    std::string line;
    std::vector<WholeWord> whole;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (i > 0) line += ' ';
        // Noted after the joining blank and before the argument is added, so the range covers the
        // argument alone. For "-caption" and "my photo.TOV" the line is 9 long by then and the
        // range is 9 to 21.
        if (given_whole(argument)) whole.push_back({line.size(), line.size() + argument.size()});
        line += argument;
    }
    bool too_many = false;
    const std::vector<std::string> words = split_viewer_words(line, too_many, whole);
    return parse_viewer_words(words, too_many, variant, own_path);
}
