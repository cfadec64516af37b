// tovtool subsample: the subsampling demo's coder from a shell, with the PSNR
// of the result against the input.
#include <vector>

#include "subcommands.h"
#include "subsample.h"
#include "tool_pipeline.h"
#include "tool_support.h"
#include "tov_file.h"

namespace {

const OptionSpec options[] = {{"factor", true}, {"taps", true}, {"window", true}};

int run_subsample(const Arguments& arguments) {
    if (arguments.positional.size() != 2) return report_usage_error("subsample", "expected IN.TOV and OUT.TOV");
    auto filter = prefilter_from_arguments(arguments);
    if (!filter) return report_usage_error("subsample", filter.error());
    std::vector<std::uint8_t> original;
    auto coded = code_tool_image(arguments.positional[0], std::span(arguments.positional).subspan(1),
                                 [&](TovImage& image) -> Result<CodedImages> {
                                     original = image.pixels;
                                     subsample_image(image.pixels, image.size.columns, image.size.rows, filter->factor,
                                                     filter->taps, filter->window);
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
    options,
    run_subsample,
};
