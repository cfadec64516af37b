/*
 * Decides whether a shown file is a temporary one by its name and directory, and picks the
 * directory such files belong in.
 */
#include "handed_over.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "command_line.h"
#include "result_launch.h"

std::string user_temp_directory() {
    const char* tmp = std::getenv("TMPDIR");
    if (!tmp || *tmp != '/') return "/tmp";
    const std::string_view directory(tmp);
    const bool blank = std::any_of(directory.begin(), directory.end(),
                                   [](char c) { return c == ' ' || (c >= 9 && c <= 13); });
    // The name part takes 10 of the 99 characters, so a directory of 89 is accepted and one of 90
    // gives /tmp.
    if (blank || directory.size() > file_name_limit - std::string_view("/tovXXXXXX").size()) return "/tmp";
    return std::string(directory);
}

bool is_handed_over(std::string_view path, std::string_view temp_directory) {
    const std::filesystem::path file(path);
    const std::string base = file.filename().string();
    if (is_result_name(base)) return true;
    if (base.rfind("tov", 0) != 0) return false;
    std::error_code error;
    // Both directories are made canonical, so a relative path or a symbolic link to the same place
    // still compares equal.
    const auto directory = std::filesystem::weakly_canonical(std::filesystem::absolute(file, error).parent_path(), error);
    const auto temp = std::filesystem::weakly_canonical(std::filesystem::path(temp_directory), error);
    return !error && directory == temp;
}
