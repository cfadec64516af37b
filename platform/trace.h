// The layer's account of what it does: a line for every dialog and window
// shown, box, program start and help request ("dialog MainBox shown: ...",
// "start PROGRAM ARGS ok"). Nothing is kept; whoever subscribes hears the
// lines (automation writes them to its log, a test can read them).
#pragma once

#include <string_view>

#include "observers.h"

void trace(std::string_view line);

[[nodiscard]] Subscription subscribe_trace(std::function<void(std::string_view line)> listener);
