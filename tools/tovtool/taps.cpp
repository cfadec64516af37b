// tovtool taps: the prefilter the subsampling demo designs, and its gain over
// frequency, so that a student can see what each window does to the cut-off.
#include <cstdio>
#include <string>
#include <vector>

#include "prefilter.h"
#include "subcommands.h"
#include "tool_support.h"

namespace {

struct TapsLine {
    std::vector<std::string> files;  // none
    int factor = 1, taps = 0;
    PrefilterWindow window = PrefilterWindow::rectangular;
};

Result<void> some_taps(TapsLine& line, const Arguments&) {
    if (line.taps == 0) return Failure{"--taps must be 5, 9, 13, 17 or 21"};
    return {};
}

const CommandLine<TapsLine> taps_line{"taps", &TapsLine::files, {
    count_files<TapsLine>(0, 0, "takes no file"),
    choice_option("factor", &TapsLine::factor, factor_choices, "--factor is needed"),
    choice_option("taps", &TapsLine::taps, taps_choices),
    choice_option("window", &TapsLine::window, window_choices),
    check_line<TapsLine>(some_taps),
}};

int run_taps(const TapsLine& line) {
    const auto h = design_prefilter(line.taps, 0.5 / line.factor, line.window);
    const int half = line.taps / 2;
    std::printf("# %d taps, cut-off %g cycles/pixel\n# distance  tap\n", line.taps, 0.5 / line.factor);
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
    taps_line.options(),
    read_then_run<taps_line, run_taps>,
};
