// The ratios' part of the results: their table, the note on the memcpy
// yardstick, and the section that explains every goal missed.
#pragma once

#include <string>
#include <vector>

#include "bench_goals.h"
#include "bench_text_table.h"

TextTable ratio_table(const std::vector<GoalRow>& rows);

// Empty unless the yardstick's times differ much between the benchmarks.
std::string yardstick_note(const std::vector<GoalRow>& rows);

std::string gaps_section(const std::vector<GoalRow>& rows);
