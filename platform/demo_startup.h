// How the still-image demos start: the toolkit check, the configuration file
// named on the command line, then the main dialog.
#pragma once

#include <functional>
#include <string>

#include "dir_config.h"

// The words after the program name joined by single spaces, so that a path
// with spaces survives; at most its first 99 characters are used.
std::string config_path_from_arguments(int argc, char** argv);

// Runs a demo and returns its exit status: 0 after the main dialog ended, 1
// when start-up failed (no display, or a configuration that is not correct).
int run_still_demo(int argc, char** argv, const std::function<void(const DirConfig&)>& run_main_dialog);
