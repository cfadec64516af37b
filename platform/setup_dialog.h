// The Set Up dialog "Set Up Directories" and the loop around it, shared by
// the launcher and the motion demo: three edit fields for the three keys of a
// configuration file; OK writes the file, Cancel writes nothing.
//
// OK refuses what the file cannot hold: a directory with white space (the
// reader stops a value there) or one longer than 98 characters (a value and
// its "/" must fit 99). A file that cannot be written keeps the dialog open
// with the user's texts; the writer never leaves a half-written file.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "dialog.h"
#include "dir_config.h"

struct SetupSpec {
    std::array<std::string, 3> labels;  // above the fields setup_field_ids, in key order
    ConfigKeys keys = ConfigKeys::launcher;
    std::string_view title;             // the program title written into the file
    std::string config_path;
    std::function<void(Dialog& setup)> help;  // the Help button, setup_help_button
};

inline constexpr int setup_field_ids[3] = {4097, 4098, 4099};
inline constexpr int setup_help_button = 998;  // the id of the demos' Help too

DialogTemplate setup_template(const SetupSpec& spec);

// Shows `config`'s values; 1 when the file was written, 0 when cancelled.
int run_setup_dialog(Window* owner, const SetupSpec& spec, const DirConfig& config);

// Set Up until the file reads correctly or Set Up is cancelled, reading the
// file after every Set Up and saying "Initialization file is not correct!"
// while it is not. Returns whether it is correct in the end.
bool run_setup_loop(Window* owner, const SetupSpec& spec, DirConfig& config);
