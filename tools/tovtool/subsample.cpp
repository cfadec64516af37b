// tovtool subsample: the subsampling demo's coder from a shell, with the PSNR
// of the result against the input.
#include <string>
#include <vector>

#include "subcommands.h"
#include "subsample.h"
#include "tool_pipeline.h"
#include "tool_support.h"
#include "tov_file.h"

namespace {

struct SubsampleLine {
    std::vector<std::string> files;  // IN.TOV, OUT.TOV
    int factor = 1, taps = 0;
    PrefilterWindow window = PrefilterWindow::rectangular;
};

const CommandLine<SubsampleLine> subsample_line{"subsample", &SubsampleLine::files, {
    count_files<SubsampleLine>(2, 2, "expected IN.TOV and OUT.TOV"),
    choice_option("factor", &SubsampleLine::factor, factor_choices, "--factor is needed"),
    choice_option("taps", &SubsampleLine::taps, taps_choices),
    choice_option("window", &SubsampleLine::window, window_choices),
}};

int run_subsample(const SubsampleLine& line) {
    std::vector<std::uint8_t> original;
    auto coded = code_tool_image(line.files[0], std::span(line.files).subspan(1),
                                 [&](TovImage& image) -> Result<CodedImages> {
                                     original = image.pixels;
                                     subsample_image(image.pixels, image.size.columns, image.size.rows, line.factor,
                                                     line.taps, line.window);
                                     return coded_images(std::move(image.pixels));
                                 });
    if (!coded) return report_failure("subsample", coded.error());
    print_psnr(original, coded->images[0]);
    return 0;
}

}  // namespace

const Subcommand subsample_subcommand{
    "subsample",
    "subsample --factor C [--taps N] [--window rect|tri|hamming] IN.TOV OUT.TOV",
    "subsample an image as the subsampling demo does, and print the PSNR",
    "--factor C  keep one sample of every C x C block and repeat it: 1, 2, 4, 8, 16, 32\n"
    "--taps N    prefilter with N taps first: 0 (none, the default), 5, 9, 13, 17, 21\n"
    "--window W  the prefilter's window: rect (default), tri or hamming\n"
    "The result carries the input's header. Prints 'PSNR: X dB' against the input.",
    subsample_line.options(),
    read_then_run<subsample_line, run_subsample>,
};
