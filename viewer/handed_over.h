// Which files a viewer deletes when it ends: only those handed over to it by
// the system, never a test image or a user's own picture shown by name.
#pragma once

#include <string>
#include <string_view>

// The user's temporary directory: $TMPDIR, else /tmp. A $TMPDIR that is not
// absolute, holds a blank or leaves no room for a file name in a viewer's
// command line (at most 99 characters with "/tov" and six more) is not used.
std::string user_temp_directory();

// A result of a demo (base name Pavex_XX.XXX in capitals), or a spectrum file
// a viewer made (base name starting "tov" in the user's temporary directory).
bool is_handed_over(std::string_view path, std::string_view temp_directory);
