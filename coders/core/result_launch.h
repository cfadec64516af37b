// Results handed to viewer windows: temporary result names, viewer positions,
// captions and the viewer command line. The process start and the error boxes
// belong to the desktop layer; this is the part that is plain text and files.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "result.h"

// Screen positions of new viewer windows, used in turn: upper left, upper
// right, lower left, lower right; a demo that stands elsewhere on the screen
// shifts them with its dialog.
struct ScreenPosition {
    int x = 0, y = 0;
};
inline constexpr std::array<ScreenPosition, 4> viewer_positions = {{{380, 10}, {590, 10}, {380, 240}, {590, 240}}};

// "X Y", as the viewer's -xy option takes it.
std::string position_words(ScreenPosition position);

inline constexpr std::size_t caption_limit = 99;        // characters of a caption word
inline constexpr std::size_t command_line_limit = 199;  // characters of a viewer command line
inline constexpr std::string_view viewer_program = "Tov_View";

// The next free result name in `temp_dir`: Pavex_ and two upper-case letters,
// a dot and three more (AA.AAA, AA.AAB, ... ZZ.ZZZ, last letter fastest). The
// name is reserved by creating the file exclusively (mode 0600, no link
// followed), so two demos never pick the same one. None when every name is
// taken or the directory cannot take a new file: a failure titled with the
// last path tried that says why. `names` bounds the search to the first
// names, for tests of a full directory.
// A `suffix` goes after the letters: the JPEG demo keeps its file as
// Pavex_AA.AAA.jpg, so that other programs know it by its name.
inline constexpr int result_name_count = 26 * 26 * 26 * 26 * 26;
Result<std::string> make_result_path(std::string_view temp_dir, int names = result_name_count,
                                     std::string_view suffix = {});

// The letters of result name number `index` (0 = "AA.AAA").
std::string result_name_letters(int index);

// True for a base name of the form Pavex_XX.XXX with upper-case letters.
bool is_result_name(std::string_view base_name);

// The file a demo keeps for the user beside its results (never handed to a
// viewer): a result name followed by this suffix.
inline constexpr std::string_view kept_file_suffix = ".jpg";
bool is_kept_file_name(std::string_view base_name);

// "%sTov_View -caption %s -xy %s %s".
std::string viewer_command_line(std::string_view exec_dir, std::string_view caption, std::string_view position,
                                std::string_view result_path);

// Appends a caption fragment, keeping the caption within caption_limit.
void append_caption(std::string& caption, std::string_view fragment);
