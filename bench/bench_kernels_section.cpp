/*
 * Pairs the plain and AVX2 timings of each kernel call and prints them with the speed-up.
 * kernel_rows joins the benchmarks of kernels_bench by name into rows, kernel_table formats these,
 * and kernel_section wraps the table in text and names the kernels that AVX2 slows down. A path
 * that wasn't measured stays an empty optional all the way to the table.
 */
#include "bench_kernels_section.h"

#include <algorithm>
#include <map>

namespace {

// One decimal below 100 ns and none from there on: 42.31 prints as 42.3, 512.4 as 512.
std::string ns_text(const std::optional<double>& ns) {
    if (!ns) return "n/a";
    return format_number(*ns, *ns < 100 ? 1 : 0);
}

}  // namespace

std::vector<KernelRow> kernel_rows(const BenchReports& reports) {
    std::map<std::string, KernelRow> by_call;
    std::vector<std::string> order;
    // `order` remembers when each call was first seen, since the map would sort by name.
    for (const std::string& benchmark : reports.benchmarks("kernels_bench")) {
        const std::size_t kernel_at = benchmark.find('/'), call_at = benchmark.find('/', kernel_at + 1);
        const std::size_t path_at = benchmark.rfind('/');
        // At least three slashes are needed. With only two, the last slash is also the call's, so
        // `path_at` equals `call_at` and the name is skipped.
        if (kernel_at == std::string::npos || call_at == std::string::npos || path_at <= call_at) continue;
        const std::string key = benchmark.substr(0, path_at), path = benchmark.substr(path_at + 1);
        if (!by_call.contains(key)) order.push_back(key);
        // Both paths of a call share a key, so the second fills the other half of the same row. A
        // path other than "plain" counts as AVX2.
        KernelRow& row = by_call[key];
        row.coder = benchmark.substr(0, kernel_at);
        row.kernel = benchmark.substr(kernel_at + 1, call_at - kernel_at - 1);
        row.call = benchmark.substr(call_at + 1, path_at - call_at - 1);
        (path == "plain" ? row.plain_ns : row.avx2_ns) = reports.counter("kernels_bench", benchmark, "real_time");
        row.entry = reports.counter("kernels_bench", benchmark, "entry").value_or(0);
    }
    std::vector<KernelRow> rows;
    for (const std::string& key : order) rows.push_back(by_call[key]);
    // Being stable, the sort keeps calls of equal `entry` in the order they were first seen.
    std::stable_sort(rows.begin(), rows.end(), [](const KernelRow& a, const KernelRow& b) { return a.entry < b.entry; });
    return rows;
}

TextTable kernel_table(const std::vector<KernelRow>& rows) {
    TextTable table{{"Coder", "Kernel", "Call", "Plain (ns)", "AVX2 (ns)", "Speed-up"}, {}};
    for (const KernelRow& row : rows) {
        std::optional<double> speed_up;
        // 120 ns plain over 30 ns AVX2 gives 4; a zero AVX2 time leaves the speed-up empty instead
        // of infinite.
        if (row.plain_ns && row.avx2_ns && *row.avx2_ns > 0) speed_up = *row.plain_ns / *row.avx2_ns;
        table.rows.push_back({row.coder, row.kernel, row.call, ns_text(row.plain_ns), ns_text(row.avx2_ns),
                              ratio_text(speed_up)});
    }
    return table;
}

std::string kernel_section(const std::vector<KernelRow>& rows) {
    // Without rows the heading is dropped too.
    if (rows.empty()) return {};
    std::string slower;
    for (const KernelRow& row : rows)
        if (row.plain_ns && row.avx2_ns && *row.avx2_ns > *row.plain_ns)
            slower += std::string(slower.empty() ? "" : ", ") + row.coder + " " + row.kernel + " (" +
                      ratio_text(*row.plain_ns / *row.avx2_ns) + ")";
    return "## Kernels\n\n"
           "`kernels_bench`: every kernel of every coder's table on its plain and on its AVX2 path (the two that "
           "`kernels_tests` checks against each other to the bit), each at a representative length, pinned like "
           "the others. Where a kernel's speed depends on its data, the data are a picture's: smooth shading with "
           "noise for the DPCM rows and the VQ blocks, the few low frequencies a quantiser leaves for the DCT's "
           "inverse. Each call is timed alone, less what reading the clock costs, from buffers restored before it "
           "where it changes its inputs; medians in nanoseconds, and the speed-up, plain over AVX2. The DPCM "
           "lanes have no plain entry: their plain time is the plain band coder's on the same rows, which is "
           "what the plain path does with them.\n\n" +
           as_markdown(kernel_table(rows)) + "\n" +
           (slower.empty() ? "" : "Slower on the AVX2 path than on the plain one at these lengths: " + slower + ".\n\n");
}
