/*
 * Pairs the one-thread and many-thread runs of each case into one row and renders the rows as a
 * table and a Markdown section. Benchmarks whose names differ only from the thread count on share
 * a row. Speed-up and verdict are worked out while rendering, so the rows hold just what the
 * reports gave.
 */
#include "bench_threads_section.h"

#include <map>

namespace {

std::optional<double> speed_up(const ThreadRow& row) {
    // No ratio unless both times are there, and none for a zero time, which would divide by zero.
    if (!row.one_ms || !row.all_ms || *row.all_ms <= 0) return std::nullopt;
    return *row.one_ms / *row.all_ms;
}

}  // namespace

// The benchmarks are named Threads/<case>/<size>/threads:<n>.
std::vector<ThreadRow> thread_rows(const BenchReports& reports, const std::string& program) {
    std::map<std::string, ThreadRow> by_case;
    std::vector<std::string> order;
    for (const std::string& benchmark : reports.benchmarks(program)) {
        const std::size_t count_at = benchmark.rfind("/threads:");
        const std::size_t size_at = benchmark.rfind('/', count_at - 1);
        if (benchmark.compare(0, 8, "Threads/") != 0 || count_at == std::string::npos || size_at < 8) continue;
        // Threads/dct/4096/threads:1 has count_at 16 and size_at 11: the key is Threads/dct/4096,
        // the name dct and the size 4096.
        const std::string key = benchmark.substr(0, count_at);
        // Must precede by_case[key], which inserts the key. The map sorts its keys, so order keeps
        // the sequence in which cases were first seen.
        if (!by_case.contains(key)) order.push_back(key);
        ThreadRow& row = by_case[key];
        row.name = benchmark.substr(8, size_at - 8);
        row.size = benchmark.substr(size_at + 1, count_at - size_at - 1);
        const auto threads = reports.counter(program, benchmark, "threads");
        const auto ms = reports.counter(program, benchmark, "wall_ms");
        // The counter decides, not the number in the name. Without it neither time is set.
        if (threads && *threads == 1) {
            row.one_ms = ms;
        } else if (threads) {
            row.all_ms = ms;
            row.threads = int(*threads);
        }
        row.goal = reports.counter(program, benchmark, "goal");
        // A missing counter reads as 0, so agreement has to be reported to count.
        row.same_bytes = reports.counter(program, benchmark, "same_bytes").value_or(0) == 1;
    }
    std::vector<ThreadRow> rows;
    for (const std::string& key : order) rows.push_back(by_case[key]);
    return rows;
}

TextTable thread_table(const std::vector<ThreadRow>& rows, std::optional<double> goal) {
    TextTable table{{"Coder", "Size", "1 thread (ms)", "Threads", "All (ms)", "Speed-up", "Goal", "Verdict",
                     "Same bytes"},
                    {}};
    for (const ThreadRow& row : rows) {
        const auto ratio = speed_up(row);
        const std::optional<double> wanted = goal ? goal : row.goal;
        std::string verdict = "missing";
        // The unrounded ratio is compared: 0.996 against a goal of 1 shows as 1.00× and is still a
        // gap. Without a ratio or a goal the verdict stays "missing".
        if (ratio && wanted) verdict = *ratio >= *wanted ? "met" : "gap";
        table.rows.push_back({row.name, row.size, ms_text(row.one_ms), std::to_string(row.threads),
                              ms_text(row.all_ms), ratio_text(ratio),
                              wanted ? "≥ " + format_number(*wanted, 0) + "×" : "—", verdict,
                              row.same_bytes ? "yes" : "NO"});
    }
    return table;
}

std::string thread_section(const std::vector<ThreadRow>& all, const std::vector<ThreadRow>& two) {
    // No heading without rows; each subsection likewise appears only if its run left some.
    if (all.empty() && two.empty()) return {};
    std::string out =
        "## Threads\n\n"
        "`threads_bench`: each coder at 4096² on one thread and on every processor the process may run on (the "
        "Threads column), in the same run, wall-clock medians. Before timing, the bytes of both results (pictures "
        "and the figures' bits) are compared: \"Same bytes\" says they agreed. The goals are for a 15-processor "
        "machine.\n\n";
    if (!all.empty()) out += "### On every processor (not pinned)\n\n" + as_markdown(thread_table(all)) + "\n";
    if (!two.empty())
        out += "### On two cores (`taskset` to two of them)\n\nThe goal here is only not to be slower than one "
               "thread: a speed-up of at least 1×.\n\n" +
               as_markdown(thread_table(two, 1.0)) + "\n";
    return out;
}
