/*
 * Reserves result files by creating them, recognises their names later, and builds the text a
 * viewer is started with. make_result_path counts through indices, turns each into letters and
 * stops at the first file it can create. The name checks test the same pattern, so both sides must
 * change together. Directories are joined as plain text and need their trailing slash.
 */
#include "result_launch.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr int letter_count = 26;

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

std::string result_name_letters(int index) {
    std::string letters = "AA.AAA";
    // Base-26 digits, last letter first, stepping over the dot at 2: index 27 gives B, then B, so
    // AA.ABB.
    for (int position : {5, 4, 3, 1, 0}) {
        letters[std::size_t(position)] = char('A' + index % letter_count);
        index /= letter_count;
    }
    return letters;
}

Result<std::string> make_result_path(std::string_view temp_dir, int names, std::string_view suffix) {
    const std::string prefix = std::string(temp_dir) + "Pavex_";
    std::string path;
    for (int index = 0; index < names; ++index) {
        path = prefix + result_name_letters(index);
        path += suffix;
        // O_EXCL makes the check and the creation one step; the empty file left behind holds the
        // name.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) return Failure{path, std::strerror(errno)};  // the directory cannot take the file at all
    }
    return Failure{path, "every result name is taken"};
}

bool is_result_name(std::string_view base_name) {
    // The length test comes first so that letters[0] to letters[5] exist.
    if (base_name.size() != 12 || base_name.substr(0, 6) != "Pavex_") return false;
    const std::string_view letters = base_name.substr(6);
    return is_upper(letters[0]) && is_upper(letters[1]) && letters[2] == '.' && is_upper(letters[3]) &&
           is_upper(letters[4]) && is_upper(letters[5]);
}

bool is_kept_file_name(std::string_view base_name) {
    return base_name.size() > kept_file_suffix.size() && base_name.ends_with(kept_file_suffix) &&
           is_result_name(base_name.substr(0, base_name.size() - kept_file_suffix.size()));
}

std::string viewer_command_line(std::string_view exec_dir, std::string_view caption, std::string_view position,
                                std::string_view result_path) {
    std::string line(exec_dir);
    line += viewer_program;
    line += " -caption ";
    line += caption;
    line += " -xy ";
    line += position;
    line += ' ';
    line += result_path;
    return line;
}

std::string position_words(ScreenPosition position) {
    return std::to_string(position.x) + " " + std::to_string(position.y);
}

void append_caption(std::string& caption, std::string_view fragment) {
    // The min stops the unsigned subtraction from wrapping: at 95 characters 4 more fit, at 99 or
    // beyond none.
    caption += fragment.substr(0, caption_limit - std::min(caption.size(), caption_limit));
}
