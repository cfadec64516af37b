// Starting programs from command lines, without a shell.
//
// The system's command lines are built from single words, so a line is split
// at spaces into the program and its arguments; nothing in it is interpreted.
// A start succeeds when the program really started: a missing program file or
// one that cannot be executed is a failure.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> split_command_line(std::string_view command_line);

bool start_command_line(std::string_view command_line);

// The seam for tests and automation: when set, every start goes to it
// instead, and its answer is the start's success.
using ProcessStarter = std::function<bool(std::string_view command_line)>;
void set_process_starter(ProcessStarter starter);
