// The size a PNG or PNM (PBM, PGM, PPM) file declares, read from its first
// bytes alone. Qt's readers give no size for pictures beyond their own limits
// (a PNM of more than 32767 columns, a PNG wider than libpng's user limit), so
// a refusal could not otherwise say how large the picture is.
#pragma once

#include <optional>
#include <string>

struct DeclaredSize {
    long long columns = 0;
    long long rows = 0;
};

// None for any other kind of file or a header that cannot be read; counts
// too long to hold are given as a number above every limit.
std::optional<DeclaredSize> declared_picture_size(const std::string& path);
