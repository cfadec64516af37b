// tovtool run as a process by the tool tests, and the figures it prints.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "test_support.h"

// tovtool with these arguments, to its end: status, standard output and error.
inline ProcessResult tovtool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), TOVTOOL_PATH);
    return run_process(arguments);
}

// A figure as tovtool prints it, by the same printf format.
inline std::string formatted(const char* format, double value) {
    char text[96];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
