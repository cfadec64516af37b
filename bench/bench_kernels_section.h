// The kernels' part of the results: every kernel of every coder's table
// (kernels_bench) on the plain and on the AVX2 path at a representative
// length, and the speed-up.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bench_report.h"
#include "bench_text_table.h"

struct KernelRow {
    std::string coder, kernel, call;
    std::optional<double> plain_ns, avx2_ns;
    double entry = 0;  // the kernel's place in the tables
};

// From the benchmarks named <coder>/<kernel>/<call>/<path>, in the tables' order.
std::vector<KernelRow> kernel_rows(const BenchReports& reports);
TextTable kernel_table(const std::vector<KernelRow>& rows);
std::string kernel_section(const std::vector<KernelRow>& rows);
