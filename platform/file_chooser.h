// The file dialogs in which the user picks a picture of their own, or the
// name to save a picture under.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "window.h"

// The picture file chosen (PNG, JPEG, PGM or TOV), or none when the user cancels.
std::optional<std::string> choose_picture_file(Window* owner);

// The seam for tests and automation: when set, it answers in place of the dialog.
using FileChooser = std::function<std::optional<std::string>(Window* owner)>;
void set_file_chooser(FileChooser chooser);

// The name to save a picture under (its extension chooses PNG, PGM or TOV),
// offered first as `suggested`; none when the user cancels. The dialog itself
// asks before a file is replaced.
std::optional<std::string> choose_save_file(Window* owner, const std::string& suggested);
// The same for other kinds of file: `filter` lists them as the dialog shows them.
inline constexpr std::string_view plot_save_filter = "PNG picture (*.png);;SVG drawing (*.svg)";
std::optional<std::string> choose_save_file(Window* owner, const std::string& suggested, std::string_view filter);

// Its seam, as set_file_chooser's: when set, it answers in place of the dialog.
using SaveChooser = std::function<std::optional<std::string>(Window* owner, const std::string& suggested)>;
void set_save_chooser(SaveChooser chooser);
