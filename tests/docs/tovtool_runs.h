// tovtool command lines as the table of quoted figures writes them: as in the
// README, with data/ for the checkout's data and bare names for the files a
// command writes; each distinct line run once, several at a time.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"

// The lines of a command, which " ; " separates: the figures of one sentence
// may come from several runs.
std::vector<std::string> command_lines(std::string_view command);

// tovtool's arguments for `line`: a word (or an item of a comma-separated
// list) that begins with data/ names a file below `data_dir`; a bare file name
// (d.TOV, c.jpg) one that the line writes in `scratch`.
std::vector<std::string> tovtool_arguments(std::string_view line, const std::string& data_dir,
                                           const std::string& scratch);

// Every distinct line of `lines` run by tovtool, each in a scratch directory of
// its own, so that no line sees another's files; the results by line.
std::map<std::string, ProcessResult> run_lines(std::span<const std::string> lines, const std::string& data_dir);
