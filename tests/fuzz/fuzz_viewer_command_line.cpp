// The input as the viewer's command line, in all three variants, each of its
// words as an "-xy" value, and its lines as the program's arguments.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "command_line.h"
#include "fuzz_support.h"

namespace {

// Eighteen characters. check_arguments cuts exactly this length off the spectrum prefix to look at
// what was added after it.
const std::string own_path = "/opt/demo/Tov_View";
// 351 characters with the slash, so of the 399 a spectrum prefix may hold, 48 are left for what
// follows the path.
const std::string long_own_path = "/" + std::string(350, 'p');  // leaves room for one short caption only

// 9 to 13 are tab, line feed, vertical tab, form feed and carriage return. Bytes from 128 up count
// as word characters whether char is signed or not.
bool is_white(char c) { return c == ' ' || (c >= 9 && c <= 13); }

// Compares the fields listed here; file_name_refused is not among them.
bool same(const ViewerOptions& a, const ViewerOptions& b) {
    if (a.caption != b.caption || a.pos_x != b.pos_x || a.pos_y != b.pos_y || a.file_name != b.file_name ||
        a.spectrum_prefix != b.spectrum_prefix || a.boxes.size() != b.boxes.size())
        return false;
    // The sizes are known to be equal by now, so one index serves both lists.
    for (std::size_t i = 0; i < a.boxes.size(); ++i)
        if (a.boxes[i].title != b.boxes[i].title || a.boxes[i].message != b.boxes[i].message) return false;
    return true;
}

void check_words(std::string_view line, const std::vector<std::string>& words, bool too_many) {
    fuzz_check(words.size() <= word_table_size, "at most 30 words");
    fuzz_check(too_many == (words.size() == word_table_size), "too many exactly when a 30th word begins");
    std::size_t characters = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        fuzz_check(!word.empty() && !is_white(word.front()), "a word starts with a non-white character");
        // Once the table is full, its last word takes the remainder of the line, blanks included,
        // so only its first character is held to the rule.
        const bool rest_of_line = too_many && i + 1 == words.size();
        if (!rest_of_line)
            for (char c : word) fuzz_check(!is_white(c), "a word holds no white space");
        characters += word.size();
    }
    // The sum leaves out the white space between words, so it can fall short of either bound but
    // must not pass it.
    fuzz_check(characters <= command_line_work_area && characters <= line.size(), "words come from the first 300");
}

void check_options(const ViewerOptions& options, ViewerVariant variant, const std::string& own, bool too_many) {
    fuzz_check(options.caption.size() <= viewer_caption_limit, "a caption of at most 299 characters");
    fuzz_check(options.caption.find('~') == std::string::npos, "a caption has every tilde decoded");
    fuzz_check(options.file_name.size() <= file_name_limit, "a file name of at most 99 characters");
    fuzz_check(options.file_name.empty() || options.file_name.front() != '-', "a file name is not a flag");
    if (has_spectrum(variant)) {
        fuzz_check(options.spectrum_prefix.size() <= spectrum_prefix_limit, "a spectrum prefix of at most 399");
        // A prefix shorter than the own path fails here too, since compare then sees a shorter
        // string and gives a non-zero result.
        fuzz_check(options.spectrum_prefix.compare(0, own.size(), own) == 0, "the prefix starts with the own path");
    } else {
        fuzz_check(options.spectrum_prefix.empty(), "variant C keeps no spectrum prefix");
    }
    // Tested in both directions: the box must be there when words overflow, and must not lead the
    // list otherwise. The emptiness test comes first because front() needs an element.
    fuzz_check(too_many == (!options.boxes.empty() && !options.boxes.front().title &&
                            options.boxes.front().message == "Too many options in command line!"),
               "the too-many box comes first, exactly when there are too many words");
    for (const ViewerBox& box : options.boxes) fuzz_check(!box.message.empty(), "every box has a message");
}

// A word that is an optional sign and at most four digits is a plain number.
void check_decimal(const std::string& word) {
    // Called before the early return, so that decimal_value runs on every word, even one whose
    // result is not judged.
    const std::int16_t value = decimal_value(word);
    // The bool is the number of characters to skip: "-12" gives the digits "12" and is expected to
    // read as -12.
    const std::string_view digits = std::string_view(word).substr(!word.empty() && (word[0] == '-' || word[0] == '+'));
    // Four digits reach 9999 at most, which fits 16 bits; five could exceed 32767.
    if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string_view::npos) return;
    int plain = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), plain);
    fuzz_check(value == (word[0] == '-' ? -plain : plain), "a short number reads as itself");
}

// Keeps empty pieces: n separators give n + 1 pieces, so "a", two blanks and "b" give "a", "" and
// "b", and an empty text gives one empty piece.
std::vector<std::string> pieces(std::string_view text, bool (*separator)(char)) {
    std::vector<std::string> found(1);
    for (char c : text) {
        if (separator(c))
            found.emplace_back();
        else
            found.back().push_back(c);
    }
    return found;
}

// Undoes pieces except that each separator comes back as a blank, so a tab in the input turns into
// a space while runs keep their length.
std::string joined(const std::vector<std::string>& arguments) {
    std::string line;
    for (std::size_t i = 0; i < arguments.size(); ++i) line += (i ? " " : "") + arguments[i];
    return line;
}

// Arguments without white space, as the demos pass them, read as their line;
// arguments that hold some (here: the input's lines) keep the spectrum
// command's words whole.
void check_arguments(std::string_view line) {
    const std::vector<std::string> words = pieces(line, is_white);
    fuzz_check(same(parse_viewer_arguments(words, ViewerVariant::a, own_path),
                    parse_viewer_command_line(joined(words), ViewerVariant::a, own_path)),
               "arguments without blanks read as their line");
    // Splitting at line feeds alone leaves blanks and tabs inside the arguments, the case that a
    // joined line could not tell apart.
    const std::vector<std::string> lines = pieces(line, [](char c) { return c == '\n'; });
    const ViewerOptions options = parse_viewer_arguments(lines, ViewerVariant::a, own_path);
    fuzz_check(options.file_name.size() <= file_name_limit, "a file name of at most 99 characters");
    fuzz_check(options.caption.size() <= viewer_caption_limit, "a caption of at most 299 characters");
    fuzz_check(options.spectrum_prefix.size() <= spectrum_prefix_limit, "a spectrum prefix of at most 399");
    const std::string_view added = std::string_view(options.spectrum_prefix).substr(own_path.size());
    // Equal counts mean that the blank is the only white space added: a tab kept from a caption
    // would count on the left but not on the right. Two blanks in a row would mean an empty word.
    fuzz_check(std::count_if(added.begin(), added.end(), is_white) ==
                   std::count(added.begin(), added.end(), ' ') &&
                   added.find("  ") == std::string_view::npos,
               "each caption goes on as one word of the spectrum command");
    fuzz_check(!options.file_name_refused || options.file_name.empty(), "a refused name only when none is taken");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A view of the input without a terminating zero; it stays valid for the length of this call.
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    bool too_many = false;
    const std::vector<std::string> words = split_viewer_words(line, too_many);
    check_words(line, words, too_many);
    for (const std::string& word : words) check_decimal(word);

    const ViewerOptions a = parse_viewer_command_line(line, ViewerVariant::a, own_path);
    const ViewerOptions b = parse_viewer_command_line(line, ViewerVariant::b, own_path);
    const ViewerOptions c = parse_viewer_command_line(line, ViewerVariant::c, own_path);
    // b needs no call of its own, because the comparison below ties every field that check_options
    // reads to a's.
    check_options(a, ViewerVariant::a, own_path, too_many);
    check_options(c, ViewerVariant::c, own_path, too_many);
    fuzz_check(same(a, b), "variants A and B read a line alike");
    // substr stops at the end of a shorter line, in which case both sides parse the same text.
    fuzz_check(same(a, parse_viewer_command_line(line.substr(0, command_line_work_area), ViewerVariant::a, own_path)),
               "only the first 300 characters count");
    // With the long path the prefix limit is reached after few added characters, which the short
    // path seldom brings about.
    const ViewerOptions crowded = parse_viewer_command_line(line, ViewerVariant::b, long_own_path);
    check_options(crowded, ViewerVariant::b, long_own_path, too_many);
    check_arguments(line);
    return 0;
}
