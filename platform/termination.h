// A program ended by SIGTERM, SIGINT or SIGHUP (a logout, kill) leaves its
// event loop as after a normal end, so that its clean-up runs.
#pragma once

void quit_on_termination_signals();
