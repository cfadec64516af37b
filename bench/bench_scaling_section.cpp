/*
 * Turns fitted scaling rows into Markdown: a table of times and exponents, then a line of
 * explanation for each row that has an exponent. The wording of a line follows from k, from the
 * fit without the log factor, and from the step between sides where the cost a pixel rises most,
 * set beside the last-level cache. The functions keep no state, and an absent figure shortens the
 * text or shows as n/a.
 */
#include "bench_scaling_section.h"

#include <cmath>

namespace {

// One decimal is kept below 4 MiB, where whole numbers would round too coarsely: 1.5 MiB keeps its
// half, 16 MiB prints without decimals.
std::string mib(double bytes) { return format_number(bytes / (1 << 20), bytes < (4 << 20) ? 1 : 0) + " MiB"; }

// Where the cost a pixel rises most from one side to the next, and what the
// call's memory is there beside the last-level cache. Empty without figures.
std::string largest_rise(const ScalingRow& row, const std::optional<double>& cache, double& rise) {
    rise = 0;
    int at = 0;
    for (std::size_t i = 1; i < row.ms.size(); ++i) {
        if (!row.ms[i] || !row.ms[i - 1]) continue;
        // From 2 ms to 12 ms this gives 12 / 2 / 4 = 1.5, so each pixel costs half as much again.
        // Exactly linear growth gives 1.
        const double r = *row.ms[i] / *row.ms[i - 1] / 4;  // the next side has 4 times the pixels
        if (r > rise) rise = r, at = scaling_sides[i];
    }
    // No two neighbouring sides were both measured. rise is then still 0, so the caller's
    // threshold is not passed either.
    if (at == 0) return "";
    std::string text = "its cost a pixel rises most from " + std::to_string(at / 2) + "² to " + std::to_string(at) +
                       "² (" + format_number(rise, 2) + " times)";
    if (!cache || row.bytes_per_pixel <= 0) return text;
    // The products start from a double, so no int overflows. With 2 bytes a pixel and the rise at
    // 2048² this is 2 MiB before and 8 MiB after, which crosses a 6 MiB cache.
    const double before = row.bytes_per_pixel * (at / 2) * (at / 2), after = row.bytes_per_pixel * at * at;
    text += ", where the memory a call works on grows from " + mib(before) + " to " + mib(after);
    // Other data shares the cache, so a working set as large as it no longer fits.
    if (before < *cache && after >= *cache) return text + " and no longer fits the " + mib(*cache) + " last-level cache";
    if (after < *cache) return text + ", still within the " + mib(*cache) + " last-level cache";
    return text + ", both beyond the " + mib(*cache) + " last-level cache";
}

std::string scaling_note(const ScalingRow& row, const std::optional<double>& cache) {
    if (!row.k) return "";
    const double k = *row.k;
    std::string note = "- " + row.coder + ": k = " + format_number(k, 2);
    double factor = 0;
    const std::string rise = largest_rise(row, cache, factor);
    if (row.yardstick) return note + (rise.empty() ? "" : "; " + rise) + ".\n";
    if (row.k_without_log) {
        // Over 2^16..2^24 pixels, P log P has a log-log slope of 1 + 1 / ln P, about 1.07.
        note += ". An N² log N transform gives k a little above 1 (about 1.07 over these sizes); with the log factor "
                "divided out (time / log2 pixels) the fit gives k = " + format_number(*row.k_without_log, 2);
        if (*row.k_without_log > 1.1 && !rise.empty()) note += ", still above linear: " + rise;
        return note + ".\n";
    }
    // A k of 1.08 counts as linear; past this test a k over 1 is over 1.1, and the rest lie under
    // 0.9. Even a linear fit names its steepest step when that raised the cost a pixel by more
    // than half.
    if (std::fabs(k - 1) <= 0.1)
        return note + ": linear in the pixels" + (factor > 1.5 && !rise.empty() ? "; all the same, " + rise : "") + ".\n";
    if (k > 1) return note + ": above linear" + (rise.empty() ? "" : "; " + rise) + ".\n";
    if (!row.fixed_cost.empty() && row.ms.front())
        return note + ": below linear: " + row.fixed_cost + ", a fixed cost a call that makes most of the " +
               ms_text(row.ms.front()) + " ms at 256².\n";
    return note + ": below linear: a fixed cost a call weighs more on the small images.\n";
}

}  // namespace

TextTable scaling_table(const std::vector<ScalingRow>& rows) {
    TextTable table{{"Coder"}, {}};
    for (int side : scaling_sides) table.header.push_back(std::to_string(side) + "² ms");
    table.header.push_back("k");
    for (const ScalingRow& row : rows) {
        std::vector<std::string> cells{row.coder};
        for (const auto& ms : row.ms) cells.push_back(ms_text(ms));
        cells.push_back(row.k ? format_number(*row.k, 2) : "n/a");
        table.rows.push_back(cells);
    }
    return table;
}

std::string scaling_section(const std::vector<ScalingRow>& rows, const std::optional<double>& last_level_cache) {
    std::string out =
        "## Scaling\n\n"
        "`scaling_bench`: each coder on squares of 256² to 4096² pixels (the spectrum on N × N squares, the motion "
        "step on two frames of that size with a vector file of 8 × 8 blocks made in the benchmark), median times in "
        "milliseconds, and k fitted to time ∝ pixels^k by least squares on log-log over all five sizes. Expected: k ≈ 1.\n\n";
    out += as_markdown(scaling_table(rows)) + "\n";
    for (const ScalingRow& row : rows) out += scaling_note(row, last_level_cache);
    return out;
}
