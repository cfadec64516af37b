// The scaling part of the results: the times at every side, the fitted
// exponents, and a note on each.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bench_scaling.h"
#include "bench_text_table.h"

TextTable scaling_table(const std::vector<ScalingRow>& rows);

// `last_level_cache` in bytes, for the notes on where the cost a pixel rises.
std::string scaling_section(const std::vector<ScalingRow>& rows, const std::optional<double>& last_level_cache);
