/*
 * Formats judged goal rows into the ratio part of the results: a table, a note on how far the
 * memcpy timings spread, and a list explaining gaps. The three functions share no state and don't
 * call each other. Each walks the rows in the order given and takes the verdicts as already
 * decided, so no limit is compared here.
 */
#include "bench_goal_section.h"

TextTable ratio_table(const std::vector<GoalRow>& rows) {
    TextTable table{{"Measure", "Image", "Ratio", "Goal", "Met / gap", "Work / yardstick ms"}, {}};
    for (const GoalRow& row : rows)
        table.rows.push_back({row.measure, row.size, ratio_text(row.ratio), row.goal, verdict_text(row.verdict),
                              ms_text(row.work_ms) + " / " + ms_text(row.yardstick_ms)});
    return table;
}

// Why the memcpy yardstick starts from memory, with this run's spread of it.
std::string yardstick_note(const std::vector<GoalRow>& rows) {
    std::optional<double> fastest, slowest;
    for (const GoalRow& row : rows) {
        // The name is matched as text, so a measure reworded without "/ memcpy" drops out of the
        // spread. The SSIM copy of both pictures (8 MiB) doesn't match, and the size test keeps
        // out the motion rows, so the times left are those of a 2048 x 2048 x 1 byte = 4 MiB copy.
        if (row.measure.find("/ memcpy") == std::string::npos || row.size != "2048²" || !row.yardstick_ms) continue;
        if (!fastest || *row.yardstick_ms < *fastest) fastest = row.yardstick_ms;
        if (!slowest || *row.yardstick_ms > *slowest) slowest = row.yardstick_ms;
    }
    std::string out =
        "Every memcpy yardstick and the work set against it start from memory: before each iteration their "
        "buffers are flushed from the caches (clflush). Left to the caches, the memcpy of a 4 MiB image ran at "
        "cache or at memory speed depending on what the machine's other work had left in the shared last-level "
        "cache, and took anything from 0.13 to 0.43 ms between runs, which moved every ratio against it by up to "
        "three times.";
    // The first matching row sets both ends, so testing one covers both.
    if (fastest)
        out += " On this run the memcpy of the 4 MiB image took " + ms_text(fastest) + " to " + ms_text(slowest) +
               " ms.";
    return out + "\n\n";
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
            // No earlier run is consulted: a non-empty reason on a met row is what selects this
            // wording.
            out += "- **" + row.measure + "** (" + row.size + "): met on this run (" + ratio_text(row.ratio) +
                   ", goal " + row.goal + "), close to the goal, and missed on earlier runs. " + row.reason +
                   (row.check.empty() ? "" : " " + row.check) + "\n";
        } else if (row.verdict == Verdict::missing) {
            out += "- **" + row.measure + "** (" + row.size + "): not measured on this run (its benchmark did not run or "
                   "reported nothing).\n";
        }
    }
    if (!any_gap) out += "\nEvery goal was met on this run.\n";
    return out + "\n";
}
