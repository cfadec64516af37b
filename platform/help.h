// Help from "vorkdemo.hlp": topics by context number and an index, shown in
// the program's own help window. Every window that opened help tells the help
// system when it is done with it; the help window closes when nobody needs it.
// The window finds a word in the topic shown, or lists the topics that hold it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "window.h"

inline constexpr std::string_view help_file_name = "vorkdemo.hlp";

// True when the topic was shown.
bool show_help_topic(Window* owner, int context);
bool show_help_index(Window* owner);
// The owner no longer needs the help file.
void quit_help(Window* owner);
// Whether the help file can be found (it is compiled into the program).
bool help_file_found();
bool help_topic_exists(int context);

// The topics whose text contains `text`, ignoring case, by page name ("index",
// "529"), in the order of their file names; none for a blank text. The help
// window's All Topics lists the same.
std::vector<std::string> help_search(std::string_view text);

// Every request so far, as "topic 529", "index", "quit": what a test reads.
const std::vector<std::string>& help_requests();
void clear_help_requests();

// Closes the help window; the application does this before it ends.
void shut_down_help();
