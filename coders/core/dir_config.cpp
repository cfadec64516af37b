/*
 * Reads and writes the small text files that tell a program its directories, and works out where
 * such a file lies from the executable's path. Reading cuts the file into pieces and scans each
 * one for a key, storing values straight into the caller's configuration and marking the keys
 * seen. Writing builds the whole text in memory, puts it in a temporary file and renames that over
 * the target. Key names and fields are paired by index, so both lists must keep the same order for
 * each set.
 */
#include "dir_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "executable_path.h"
#include "input_file.h"
#include "tov_file.h"

namespace {

constexpr std::size_t piece_limit = 99;  // characters per piece, the line end included
constexpr std::size_t key_limit = 19;

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads the next piece as a text-mode line reader with a 100-character buffer
// would: up to and including a line feed, at most 99 characters. A CR right
// before a LF is dropped first, as text mode does.
bool next_piece(std::FILE* file, std::string& piece) {
    piece.clear();
    // A line longer than the limit goes on in the next call, where its remainder is scanned as a
    // line of its own.
    while (piece.size() < piece_limit) {
        int c = std::fgetc(file);
        if (c == EOF) break;
        if (c == '\r') {
            int after = std::fgetc(file);
            if (after == '\n') {
                c = '\n';
            } else if (after != EOF) {
                // A CR without a LF after it is kept as a character, and the one read ahead goes
                // back for the next round.
                std::ungetc(after, file);
            }
        }
        piece.push_back(char(c));
        if (c == '\n') break;
    }
    return !piece.empty();
}

void scan_piece(std::string_view piece, ConfigKeys keys, DirConfig& config, std::array<bool, 3>& found) {
    std::size_t key_end = 0;
    while (key_end < piece.size() && key_end < key_limit && is_ascii_letter(piece[key_end])) ++key_end;
    // Empty lines and those starting with ";" end here, as they have no letter at the start.
    if (key_end == 0) return;
    if (key_end < piece.size()) {
        const char next = piece[key_end];
        if ((next >= '0' && next <= '9') || next == '_') return;  // a longer name such as DATADIR2
    }
    const std::string_view key = piece.substr(0, key_end);
    const auto names = config_key_names(keys);
    const auto fields = config_fields(config, keys);
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (key != names[k]) continue;
        found[k] = true;
        std::size_t start = key_end;
        while (start < piece.size() && is_blank(piece[start])) ++start;
        std::size_t end = start;
        while (end < piece.size() && !is_white(piece[end])) ++end;
        // A key without a value still counts as found, but the field keeps what it held before.
        if (end > start) *fields[k] = std::string(piece.substr(start, end - start));
    }
}

// An empty field means the current directory; "./" says so and reads back
// the same, where an empty value would leave the reader's field as it was.
std::string with_separator(std::string value) {
    if (value.empty()) return "./";
    if (value.back() != directory_separator) value.push_back(directory_separator);
    return value;
}

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        // A write may take only part of the text, so the loop goes on from the first byte not yet
        // written.
        ssize_t written = ::write(fd, text.data(), text.size());
        if (written <= 0) return false;
        text.remove_prefix(std::size_t(written));
    }
    return true;
}

mode_t current_umask() {
    // The mask can only be read by setting another one, so the second call puts the old one back.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

std::array<std::string_view, 3> config_key_names(ConfigKeys keys) {
    if (keys == ConfigKeys::launcher) return {"EXECDIR", "DATADIR", "TEMPDIR"};
    return {"SEQUDIR", "MOVEDIR", "TEMPDIR"};
}

std::array<std::string*, 3> config_fields(DirConfig& config, ConfigKeys keys) {
    if (keys == ConfigKeys::launcher) return {&config.exec_dir, &config.data_dir, &config.temp_dir};
    return {&config.sequ_dir, &config.move_dir, &config.temp_dir};
}

std::array<const std::string*, 3> config_fields(const DirConfig& config, ConfigKeys keys) {
    if (keys == ConfigKeys::launcher) return {&config.exec_dir, &config.data_dir, &config.temp_dir};
    return {&config.sequ_dir, &config.move_dir, &config.temp_dir};
}

Result<void> read_dir_config(std::string_view path, ConfigKeys keys, DirConfig& config) {
    // The cut path is the one opened and also the one that titles a failure.
    const std::string limited(path.substr(0, config_path_limit));
    // A FIFO or a device named as the configuration would block or never end.
    auto file = open_input_file(limited);
    if (!file) return Failure{limited, file.error()};
    std::array<bool, 3> found{};
    std::string piece;
    while (next_piece(file->stream.get(), piece)) scan_piece(piece, keys, config, found);
    std::string missing;
    const auto names = config_key_names(keys);
    // Joins the absent names with commas, such as "EXECDIR, TEMPDIR".
    for (std::size_t k = 0; k < names.size(); ++k)
        if (!found[k]) missing += (missing.empty() ? "" : ", ") + std::string(names[k]);
    if (!missing.empty()) return Failure{limited, "it does not give " + missing};
    return {};
}

std::string dir_config_text(std::string_view title, ConfigKeys keys, const std::array<std::string, 3>& values) {
    constexpr std::string_view eol = "\r\n";
    std::string text;
    text += eol;
    text += ";  Initialization file for \"";
    text += title;
    text += "\" program.";
    text += eol;
    text += ";  Do *not* edit by hand - use `Set Up' option.";
    text += eol;
    text += eol;
    const auto names = config_key_names(keys);
    for (std::size_t k = 0; k < names.size(); ++k) {
        text += names[k];
        text += ' ';
        text += with_separator(values[k]);
        text += eol;
    }
    return text;
}

Result<void> write_dir_config(std::string_view path, std::string_view title, ConfigKeys keys,
                              const std::array<std::string, 3>& values) {
    const std::string target(path);
    // Beside the target, so that the rename stays within one file system, where it replaces the
    // old file in one step.
    std::string temporary = target + ".XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return Failure{target, std::strerror(errno)};
    // mkstemp makes the file private to its owner, so it gets the mode of an ordinary new file: a
    // umask of 022 gives 0644. The fsync comes before the rename so that the target's name does
    // not move to text that has not reached the disk.
    const bool written = ::fchmod(fd, 0666 & ~current_umask()) == 0 &&
                         write_all(fd, dir_config_text(title, keys, values)) && ::fsync(fd) == 0;
    // Saved at once, because close may overwrite errno.
    const int write_error = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), target.c_str()) != 0) {
        // Picks the saved error when writing failed, else the one from close or rename, and copies
        // its text before unlink can change errno.
        const std::string why = std::strerror(written ? errno : write_error);
        ::unlink(temporary.c_str());
        return Failure{target, why};
    }
    return {};
}

std::string config_path_for(std::string_view executable_path) {
    const std::size_t name_start = executable_path.rfind('/') == std::string_view::npos
                                       ? 0
                                       : executable_path.rfind('/') + 1;
    const std::size_t dot = executable_path.rfind('.');
    std::string path(executable_path);
    // The dot must lie after the first character of the file name: "/x/demo.exe" gives
    // "/x/demo.INI", while "/a.b/demo" and "/x/.demo" keep their dots and just get ".INI"
    // appended.
    if (dot != std::string_view::npos && dot > name_start) path.resize(dot);
    return path + ".INI";
}

std::string own_config_path() { return config_path_for(executable_path()); }
