// Turns the JSON reports of one scripts/bench run into the results table:
// printed for the terminal, and written as Markdown with the gaps explained
// and the scaling exponents.
//
//   bench_table --reports DIR --markdown FILE [--cpu TEXT] [--cores N]
//               [--date TEXT] [--compiler TEXT] [--core N] [--repetitions N]
//               [--elapsed SECONDS]
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "bench_goal_section.h"
#include "bench_kernels_section.h"
#include "bench_report.h"
#include "bench_scaling_section.h"
#include "bench_threads_section.h"

namespace {

using Options = std::map<std::string, std::string>;

// A missing key gives "unknown" instead of an error, so a header with gaps still prints. Code that
// needs a real value must test options.count first.
std::string option(const Options& options, const std::string& key) {
    const auto it = options.find(key);
    return it == options.end() ? "unknown" : it->second;
}

std::string header(const Options& options) {
    return "CPU: " + option(options, "cpu") + ", " + option(options, "cores") + " cores; compiler: " +
           option(options, "compiler") + "; " + option(options, "date") + "; pinned to core " + option(options, "core") +
           ", " + option(options, "repetitions") + " repetitions (medians)\n";
}

// Only builds the text. The rows come ready made from main, which prints the same ones, so the
// terminal and the file show the same figures.
std::string markdown(const Options& options, const BenchReports& reports, const std::vector<GoalRow>& goals,
                     const std::vector<ScalingRow>& scaling, const std::vector<ThreadRow>& threads,
                     const std::vector<ThreadRow>& two_cores, const std::vector<KernelRow>& kernels) {
    std::string out =
        "# Benchmark results\n\n"
        "Made by `scripts/bench`, which installs what is missing, builds Release in `build-bench/` and runs every "
        "program of `bench/` pinned to one core. Every ratio is the median time of the work over the median time of "
        "its yardstick, both measured in turn in the same run on the same bytes.\n\n"
        "Machine: " + header(options) + "\n";
    // Tested with count because the fallback "unknown" would make std::stod throw. 754 seconds
    // print as 12.6 minutes.
    if (options.count("elapsed"))
        out += "The whole run of scripts/bench (setup, build, all benchmarks) took " +
               format_number(std::stod(option(options, "elapsed")) / 60, 1) + " minutes.\n\n";
    out += "## Ratios\n\n" + as_markdown(ratio_table(goals)) + "\n";
    out += "Yardsticks: memcpy of the same image bytes from memory (motion: of the 3 × 9 result frames); FFTW single-precision "
           "2-D complex transform, one thread, planned beforehand; the minimal Qt window program "
           "(`bench/minimal_window.cpp`), both on the offscreen platform. dpcm / pcm times DPCM over PCM "
           "quantisation on the same picture in the same run. The VQ rows are speed-ups: the plain full "
           "nearest-codeword search (every codeword in index order) over the fast search, on the same vectors in the "
           "same run, which must give the same codebook and the same indices. A goal of \"—\" means none is set; the figure is for "
           "information.\n\n";
    out += yardstick_note(goals);
    out += gaps_section(goals);
    // The cache size is optional: without it the notes leave out the comparison with memory.
    out += scaling_section(scaling, reports.last_level_cache());
    out += thread_section(threads, two_cores);
    out += kernel_section(kernels);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // Arguments are read in pairs: --cores 8 stores options["cores"] = "8". Names are not checked
    // against a list, a repeated one keeps its last value, and a last word without a partner is
    // ignored.
    for (int i = 1; i + 1 < argc; i += 2) options[std::string(argv[i]).substr(2)] = argv[i + 1];
    BenchReports reports;
    // Stops before any table is printed. Without --reports the directory asked for is "unknown".
    if (!reports.load(option(options, "reports"))) {
        std::fprintf(stderr, "bench_table: no reports in %s\n", option(options, "reports").c_str());
        return 1;
    }
    const std::vector<GoalRow> goals = goal_rows(reports);
    const std::vector<ScalingRow> scaling = scaling_rows(reports);
    const std::vector<ThreadRow> threads = thread_rows(reports, "threads_bench");
    // The two-core rows have the same form as the full ones and differ only in the program name
    // they are looked up by.
    const std::vector<ThreadRow> two_cores = thread_rows(reports, "threads_bench_two");
    const std::vector<KernelRow> kernels = kernel_rows(reports);
    // Printed before the file is written, so the figures reach the terminal even if writing fails.
    // The temporary strings behind the c_str() pointers live until the call ends. The 1.0 replaces
    // each two-core row's own goal.
    std::printf("%s\n%s\nScaling (ms; k in time ~ pixels^k)\n\n%s\nThreads, every processor\n\n%s\nThreads, two cores\n\n%s"
                "\nKernels, plain and AVX2 (ns)\n\n%s",
                header(options).c_str(), as_text(ratio_table(goals)).c_str(), as_text(scaling_table(scaling)).c_str(),
                as_text(thread_table(threads)).c_str(), as_text(thread_table(two_cores, 1.0)).c_str(),
                as_text(kernel_table(kernels)).c_str());
    if (options.count("markdown")) {
        std::ofstream out(options["markdown"]);
        out << markdown(options, reports, goals, scaling, threads, two_cores, kernels);
        // A stream that failed to open stays failed through the insertion, so this test catches
        // it, and the exit code tells a calling script.
        if (!out) {
            std::fprintf(stderr, "bench_table: cannot write %s\n", options["markdown"].c_str());
            return 1;
        }
    }
    return 0;
}
