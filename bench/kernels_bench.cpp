// Every kernel of every coder's table on its plain and on its AVX2 path, at
// a representative length: the kernel check's own calls (tests/kernels),
// each timed alone (less what reading the clock costs) from buffers restored
// before it where it changes its inputs, so that both paths start from the
// same bytes every time. The results table sets each AVX2 time beside the
// plain one (the speed-up).
//
// The benchmarks are named <coder>/<kernel>/<what the call does>/<path>.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "cpu_features.h"
#include "kernel_check.h"

namespace {

using clock_type = std::chrono::steady_clock;

// What reading the clock twice costs, taken off every timed call: some of
// the kernels take only tens of nanoseconds.
double clock_cost() {
    static const double cost = [] {
        std::vector<double> gaps;
        for (int i = 0; i < 1001; ++i) {
            const auto start = clock_type::now();
            gaps.push_back(std::chrono::duration<double>(clock_type::now() - start).count());
        }
        std::nth_element(gaps.begin(), gaps.begin() + 500, gaps.end());
        return gaps[500];
    }();
    return cost;
}

// `entry`: the kernel's place in the tables, which the results keep.
void time_call(benchmark::State& state, const KernelCheck& check, Path path, int entry) {
    state.counters["entry"] = entry;
    if (path == Path::avx2 && !cpu_has_avx2()) {
        state.SkipWithError("this processor has no AVX2");
        return;
    }
    Random random(12345);
    const auto call = check.make({check.timed_length, 0, Fill::random, true}, random);
    const double cost = clock_cost();
    for (auto _ : state) {
        if (check.restored_for_timing) call->restore();
        const auto start = clock_type::now();
        call->run(path);
        benchmark::ClobberMemory();
        const double seconds = std::chrono::duration<double>(clock_type::now() - start).count() - cost;
        state.SetIterationTime(std::max(seconds, 1e-10));
    }
}

}  // namespace

int main(int argc, char** argv) {
    static const std::vector<KernelTable> tables = every_kernel_table();
    int entry = 0;
    for (const KernelTable& table : tables)
        for (const KernelCheck& check : table.checks) {
            ++entry;
            for (Path path : {Path::plain, Path::avx2}) {
                const std::string name = table.coder + "/" + check.kernel + "/" + check.timed_call + "/" + path_name(path);
                benchmark::RegisterBenchmark(name.c_str(), [&check, path, entry](benchmark::State& state) {
                    time_call(state, check, path, entry);
                })
                    ->UseManualTime()
                    ->MinTime(0.1)
                    ->Unit(benchmark::kNanosecond);
            }
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
