// The viewer's command line: "-caption WORD", "-xy X Y" and a file name.
//
// At most the first 300 characters are read, split into at most 30 words at
// blanks and control characters 9..13. A caption word stands for a title in
// which every "~" is a space. Options are case-sensitive; a word an option
// takes is never read as an option or a file name; a later file name replaces
// an earlier one. Variants with a spectrum also collect, in spectrum_prefix,
// the start of the command line of a spectrum viewer: the own executable, then
// " -caption FFT~of~" and each caption word unchanged (a blank in it, which
// only a word given whole can hold, as "~").
//
// The program receives its line as arguments. The demos split their lines at
// blanks, so none of their words holds one: an argument that holds a blank
// and does not begin with "-" was given whole, by a shell or a file manager
// ("my photo.TOV"), and is one word, blanks and all.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "viewer_variant.h"

inline constexpr std::size_t command_line_work_area = 300;
inline constexpr std::size_t word_table_size = 30;
inline constexpr std::size_t file_name_limit = 99;
inline constexpr std::size_t viewer_caption_limit = 299;
inline constexpr std::size_t spectrum_prefix_limit = 399;
inline constexpr std::int16_t default_position = -32768;  // the system chooses

struct ViewerBox {
    std::optional<std::string> title;  // none: the box's default title line
    std::string message;
};

struct ViewerOptions {
    std::string caption;
    std::int16_t pos_x = default_position;
    std::int16_t pos_y = default_position;
    std::string file_name;
    std::string spectrum_prefix;
    std::vector<ViewerBox> boxes;  // error boxes to show, in order; start-up goes on after them
    // A file name was given and refused (its box is among `boxes`), and no
    // other one taken: start-up ends after the boxes.
    bool file_name_refused = false;
};

// Where in a line a word given whole stands: white space there does not
// separate words.
struct WholeWord {
    std::size_t begin = 0, end = 0;  // one past its last character
};

std::vector<std::string> split_viewer_words(std::string_view line, bool& too_many,
                                            std::span<const WholeWord> whole = {});

// "-xy" values: blanks skipped, an optional sign, digits up to the first other
// character (none: 0), kept as a 16-bit signed number.
std::int16_t decimal_value(std::string_view word);

ViewerOptions parse_viewer_command_line(std::string_view line, ViewerVariant variant, std::string_view own_path);

// The same for the program's arguments (without the program's own name): the
// line they make joined by blanks, each argument given whole one word.
ViewerOptions parse_viewer_arguments(std::span<const std::string> arguments, ViewerVariant variant,
                                     std::string_view own_path);
