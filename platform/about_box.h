// The About box: the program's name, "for", the platform it runs on, and its
// version, with an OK button.
#pragma once

#include <string>

#include "dialog_template.h"
#include "window.h"

// "Qt 6 on Linux", or whatever the program runs on.
std::string platform_name();

DialogTemplate about_box_template(const std::string& caption, const std::string& application_line);
void show_about_box(Window* owner, const std::string& caption, const std::string& application_line);
