// A program ended by SIGTERM, SIGINT or SIGHUP (a logout, kill) leaves its
// event loop as after a normal end, so that its clean-up runs.
#pragma once

#include <string>

void quit_on_termination_signals();

// A file of the program's own use only (a copy it reads from, nobody else's
// result), removed when SIGTERM, SIGINT or SIGHUP ends the program, before
// the signal takes its course (or the handler there was before, such as the
// one above). Up to a few files at a time; forget a file once it is gone.
void remove_at_termination(const std::string& path);
void forget_at_termination(const std::string& path);
