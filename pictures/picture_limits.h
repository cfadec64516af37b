// What every reader of pictures refuses before it reserves the pixels: more
// than a TOV file holds, or more than the file's bytes can code.
#pragma once

#include <cstddef>
#include <string>

#include "tov_file.h"

inline bool fits_tov(long long columns, long long rows) {
    return columns <= tov_max_count && rows <= tov_max_count;
}

inline std::string too_large(const std::string& path, long long columns, long long rows) {
    return path + ": the picture is " + std::to_string(columns) + " x " + std::to_string(rows) +
           " pixels; a TOV file holds at most " + std::to_string(tov_max_count) + " columns and " +
           std::to_string(tov_max_count) + " rows";
}

inline std::string lying_header(const std::string& path, long long columns, long long rows, std::size_t file_bytes) {
    return path + ": the header claims " + std::to_string(columns) + " x " + std::to_string(rows) +
           " pixels, more than the file's " + std::to_string(file_bytes) + " bytes can hold";
}
