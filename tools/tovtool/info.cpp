// tovtool info FILE...: the size of each TOV file and whether it holds all its
// pixels. Short files are reported, not refused: they read white where they end.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "subcommands.h"
#include "tov_file.h"

namespace {

// Opens each named file, compares its length on disk with the length its header calls for, and
// prints one line about it. run_info calls describe for the paths in order and folds the answers
// into the exit status: 0 when every file opened, 1 otherwise. A short file, or a size that cannot
// serve as an image, is only mentioned in the line and leaves the status at 0.
bool describe(const std::string& path) {
    auto file = tov_open(path);
    if (!file) {
        report_failure("info", path + ": not a TOV file: " + file.error());
        return false;
    }
    struct stat status {};
    ::fstat(::fileno(file->stream.get()), &status);
    const long long length = status.st_size;
    // One byte per pixel after the header, so a file 50 bytes short also lacks 50 pixels. The cast
    // widens the product before it is formed.
    const long long needed = (long long)tov_header_size + (long long)tov_columns(*file) * tov_rows(*file);
    std::printf("%s: %d columns x %d rows, %lld bytes, ", path.c_str(), tov_columns(*file), tov_rows(*file), length);
    if (length >= needed)
        std::printf("all pixels present");
    else
        std::printf("short by %lld bytes (the last %lld pixels read as white)", needed - length, needed - length);
    if (auto size = tov_image_size(*file); !size) std::printf("; not usable as an image: %s", size.error().c_str());
    std::printf("\n");
    return true;
}

const CommandLine<FilesOnly> info_line{"info", &FilesOnly::files, {
    count_files<FilesOnly>(1, any_number, "no file given"),
}};

int run_info(const FilesOnly& line) {
    bool all_ok = true;
    // &= does not short-circuit, so the files after a bad one are still described.
    for (const std::string& path : line.files) all_ok &= describe(path);
    return all_ok ? 0 : 1;
}

}  // namespace

const Subcommand info_subcommand{
    "info",
    "info FILE...",
    "print the size of each TOV file and whether it holds all its pixels",
    "For each file: its name, columns, rows, length in bytes, and either 'all pixels\n"
    "present' or how many bytes are missing (those pixels read as white). A file\n"
    "that is not a TOV file is named with the reason; the status is then 1.",
    info_line.options(),
    read_then_run<info_line, run_info>,
};
