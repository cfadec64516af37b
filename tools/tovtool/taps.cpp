// tovtool taps: the prefilter the subsampling demo designs, and its gain over
// frequency, so that a student can see what each window does to the cut-off.
#include <cstdio>
#include <string>
#include <vector>

#include "coder_options.h"
#include "prefilter.h"
#include "subcommands.h"
#include "tool_support.h"

namespace {

// The subsampling coder's own options.
const CoderDescriptor& subsample = tool_coder("subsample");

struct TapsLine {
    std::vector<std::string> files;  // none
    // These are the subsampling coder's parameters, so both subcommands read factor, taps and
    // window by the same rules.
    ParameterValues values = absent_values(subsample.parameters);

    int value(std::string_view key) const { return int_value_of(subsample.parameters, values, key); }
};

Result<void> some_taps(TapsLine& line, const Arguments&) {
    // The subsample command takes 0 to mean no prefilter, but here it would leave no filter to
    // design or print, so it is refused as a usage error.
    if (line.value("taps") == 0) return Failure{"--taps must be 5, 9, 13, 17 or 21"};
    return {};
}

const CommandLine<TapsLine> taps_line{"taps", &TapsLine::files, {
    count_files<TapsLine>(0, 0, "takes no file"),
    parameter_option(subsample, "factor", &TapsLine::values),
    parameter_option(subsample, "taps", &TapsLine::values),
    parameter_option(subsample, "window", &TapsLine::values),
    check_line<TapsLine>(some_taps),
}};

int run_taps(const TapsLine& line) {
    const int factor = line.value("factor"), taps = line.value("taps");
    // Half a cycle per pixel divided by the factor: C = 4 cuts off at 0.125. The cast relies on
    // the window option's stored numbers being those of PrefilterWindow.
    const auto h = design_prefilter(taps, 0.5 / factor, PrefilterWindow(line.value("window")));
    // The tap count is odd, so this is the index of the centre tap: 2 for 5 taps.
    const int half = taps / 2;
    std::printf("# %d taps, cut-off %g cycles/pixel\n# distance  tap\n", taps, 0.5 / factor);
    // Walks from the centre to the first tap: for 5 taps it prints h[2], h[1] and h[0]. The other
    // half is left out, which relies on the filter being symmetric.
    for (int d = 0; d <= half; ++d) std::printf("%d %.8f\n", d, h[std::size_t(half - d)]);
    std::printf("\n# frequency (cycles/pixel)  gain\n");
    for (int k = 0; k < 64; ++k) {
        // Dividing by 63 and not 64 makes the last of the 64 points fall exactly on 0.5.
        const double f = 0.5 * k / 63.0;
        std::printf("%.6f %.6f\n", f, prefilter_response(h, f));
    }
    return 0;
}

}  // namespace

const Subcommand taps_subcommand{
    "taps",
    "taps --taps N --factor C [--window rect|tri|hamming]",
    "print the prefilter's taps and its frequency response at 64 points",
    "The filter the subsampling demo uses for N taps before subsampling by C:\n"
    "an ideal low-pass filter cut off at 1/(2C) cycles per pixel, windowed and\n"
    "normalised to unit gain. Prints each tap by its distance from the centre,\n"
    "then two columns: frequency from 0 to 0.5 cycles per pixel, and the gain.",
    taps_line.options(),
    read_then_run<taps_line, run_taps>,
};
