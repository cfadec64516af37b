// tovtool taps: the prefilter the subsampling demo designs, and its gain over
// frequency, so that a student can see what each window does to the cut-off.
#include <cstdio>

#include "prefilter.h"
#include "subcommands.h"
#include "tool_support.h"

namespace {

const OptionSpec options[] = {{"factor", true}, {"taps", true}, {"window", true}};

int run_taps(const Arguments& arguments) {
    if (!arguments.positional.empty()) return report_usage_error("taps", "takes no file");
    auto filter = prefilter_from_arguments(arguments);
    if (!filter) return report_usage_error("taps", filter.error());
    if (filter->taps == 0) return report_usage_error("taps", "--taps must be 5, 9, 13, 17 or 21");
    const auto h = design_prefilter(filter->taps, 0.5 / filter->factor, filter->window);
    const int half = filter->taps / 2;
    std::printf("# %d taps, cut-off %g cycles/pixel\n# distance  tap\n", filter->taps, 0.5 / filter->factor);
    for (int d = 0; d <= half; ++d) std::printf("%d %.8f\n", d, h[std::size_t(half - d)]);
    std::printf("\n# frequency (cycles/pixel)  gain\n");
    for (int k = 0; k < 64; ++k) {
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
    options,
    run_taps,
};
