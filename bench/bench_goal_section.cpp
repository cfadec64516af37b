#include "bench_goal_section.h"

TextTable ratio_table(const std::vector<GoalRow>& rows) {
    TextTable table{{"Measure", "Image", "Ratio", "Goal", "Met / gap", "Work / yardstick ms"}, {}};
    for (const GoalRow& row : rows)
        table.rows.push_back({row.measure, row.size, ratio_text(row.ratio), row.goal, verdict_text(row.verdict),
                              ms_text(row.work_ms) + " / " + ms_text(row.yardstick_ms)});
    return table;
}

// memcpy of the same 4 MiB costs less beside a short work, whose buffers stay
// in the caches between iterations, than beside a long one: say so with the
// figures when they differ much, since every "/ memcpy" ratio depends on it.
std::string yardstick_note(const std::vector<GoalRow>& rows) {
    std::optional<double> fastest, slowest;
    std::string fast_measure, slow_measure;
    for (const GoalRow& row : rows) {
        if (row.measure.find("/ memcpy") == std::string::npos || row.size != "2048²" || !row.yardstick_ms) continue;
        if (!fastest || *row.yardstick_ms < *fastest) fastest = row.yardstick_ms, fast_measure = row.measure;
        if (!slowest || *row.yardstick_ms > *slowest) slowest = row.yardstick_ms, slow_measure = row.measure;
    }
    if (!fastest || *slowest < 1.5 * *fastest) return "";
    return "The memcpy of the 4 MiB image is itself not one figure: it took " + ms_text(fastest) + " ms beside " +
           fast_measure.substr(0, fast_measure.find(" /")) + " and " + ms_text(slowest) + " ms beside " +
           slow_measure.substr(0, slow_measure.find(" /")) +
           ". Beside a short work its buffers are still in the cache when it runs again; beside a long one they "
           "have left it (the last-level cache is shared with the machine's other work), and memcpy runs at memory "
           "speed. Each ratio is against the memcpy of its own benchmark, as measured; the work and yardstick times "
           "are in the last column.\n\n";
}

std::string gaps_section(const std::vector<GoalRow>& rows) {
    std::string out = "## Gaps\n\n";
    bool any_gap = false;
    for (const GoalRow& row : rows) {
        if (row.verdict == Verdict::gap) {
            any_gap = true;
            out += "- **" + row.measure + "** (" + row.size + "): " + ratio_text(row.ratio) + " against the goal " +
                   row.goal + ". " +
                   (row.reason.empty() ? "No cause has been established for this gap yet; it was not seen before "
                                         "this run, so check the machine's load first and run again."
                                       : row.reason) +
                   (row.check.empty() ? "" : " " + row.check) + "\n";
        } else if (row.verdict == Verdict::met && !row.reason.empty()) {
            out += "- **" + row.measure + "** (" + row.size + "): met on this run (" + ratio_text(row.ratio) +
                   ", goal " + row.goal + "). It has been missed on other runs; the cause then is this: " + row.reason +
                   (row.check.empty() ? "" : " " + row.check) + "\n";
        } else if (row.verdict == Verdict::missing) {
            out += "- **" + row.measure + "** (" + row.size + "): not measured on this run (its benchmark did not run or "
                   "reported nothing).\n";
        }
    }
    if (!any_gap) out += "\nEvery goal was met on this run.\n";
    return out + "\n";
}
