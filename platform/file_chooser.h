// The file dialog in which the user picks a picture of their own.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "window.h"

// The picture file chosen (PNG, JPEG, PGM or TOV), or none when the user cancels.
std::optional<std::string> choose_picture_file(Window* owner);

// The seam for tests and automation: when set, it answers in place of the dialog.
using FileChooser = std::function<std::optional<std::string>(Window* owner)>;
void set_file_chooser(FileChooser chooser);
