// The thread part of the results: every coder's case of threads_bench at one
// thread and at all processors, the speed-up, and whether the bytes agreed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bench_report.h"
#include "bench_text_table.h"

struct ThreadRow {
    std::string name, size;
    std::optional<double> one_ms, all_ms;
    int threads = 0;
    std::optional<double> goal;
    bool same_bytes = false;
};

// `program`: threads_bench (all processors) or threads_bench_two (two cores).
std::vector<ThreadRow> thread_rows(const BenchReports& reports, const std::string& program);
// `goal`, when given, takes the place of every row's own.
TextTable thread_table(const std::vector<ThreadRow>& rows, std::optional<double> goal = std::nullopt);
std::string thread_section(const std::vector<ThreadRow>& all, const std::vector<ThreadRow>& two);
