// "Save As...", as the viewer and the movie windows offer it: the picture as
// stored (grey values, not the display's), under a name the user chooses in
// the save dialog, in the format of the name's extension (PNG, PGM or TOV).
#pragma once

#include <optional>
#include <string>

#include "picture_io.h"
#include "tov_file.h"
#include "window.h"

struct SaveAsRequest {
    const TovHeader& header;  // a TOV file's header
    const GreyPicture& picture;
    std::string suggested;                  // the name the dialog offers first
    std::optional<std::string> kept_apart;  // a file never to be written: one a viewer deletes when it ends
};

// Asks for the name and saves. A name of another extension, the file kept
// apart and every failure to write are told in an error box owned by `owner`,
// and nothing is written. The path saved; none when cancelled or refused.
std::optional<std::string> save_picture_as(Window* owner, const SaveAsRequest& request);

// Whether `path` names the same file as `other` (both existing, or the same
// path once made absolute and normal).
bool same_file(const std::string& path, const std::string& other);
