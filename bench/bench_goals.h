// The ratios that the benchmarks measure, each with its goal where it has
// one, and why a goal that is missed is missed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bench_report.h"

enum class Verdict { met, gap, no_goal, missing };

struct GoalRow {
    std::string measure;  // what over what
    std::string size;
    std::optional<double> ratio;
    std::optional<double> work_ms, yardstick_ms;  // the medians the ratio comes from
    std::string goal;     // "≤ 2×", or "—" when there is none
    Verdict verdict = Verdict::missing;
    std::string reason;   // the known cause of a gap, when there is one
    std::string check;    // what this run's figures say about that cause
};

std::vector<GoalRow> goal_rows(const BenchReports& reports);

const char* verdict_text(Verdict verdict);
