// tovtool subsample: the subsampling demo's coder from a shell, with the PSNR
// of the result against the input.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "coder_options.h"
#include "subcommands.h"
#include "tool_pipeline.h"
#include "tool_support.h"
#include "tov_file.h"

namespace {

// Must stay above subsample_line, whose entries use this reference while the table is built.
const CoderDescriptor& subsample = tool_coder("subsample");

struct SubsampleLine {
    std::vector<std::string> files;  // IN.TOV, OUT.TOV
    ParameterValues values = absent_values(subsample.parameters);
    std::optional<std::string> error_image;  // OUT_ERR.TOV
};

const CommandLine<SubsampleLine> subsample_line{"subsample", &SubsampleLine::files, {
    count_files<SubsampleLine>(2, 2, "expected IN.TOV and OUT.TOV"),
    parameter_option(subsample, "factor", &SubsampleLine::values),
    parameter_option(subsample, "taps", &SubsampleLine::values),
    parameter_option(subsample, "window", &SubsampleLine::values),
    text_option("error-image", &SubsampleLine::error_image),
}};

int run_subsample(const SubsampleLine& line) {
    // The paths are gathered in a vector of their own because the second one comes from an option
    // and not from the file names. The order matters: the result goes to the first path, the error
    // image to the second.
    std::vector<std::string> outputs = {line.files[1]};
    if (line.error_image) outputs.push_back(*line.error_image);
    std::string printed;
    auto coded = code_tool_image(line.files[0], outputs, [&](TovImage& image) -> Result<CodedImages> {
        CodingContext context;
        // Set under the same condition that adds the second path above. If the two came apart, the
        // coder's images would no longer match the output files.
        context.error_image = line.error_image.has_value();
        Coded results = TRY(subsample.code(image.view(), line.values, context));
        // Moved out before results is given away in the next statement, and kept outside the
        // lambda until the files are written.
        printed = std::move(results.printed);
        return tool_pictures(std::move(results), outputs.size());
    });
    // A failure returns before the figures are printed, so they appear only for a run whose images
    // were written.
    if (!coded) return report_failure("subsample", coded.error());
    std::fputs(printed.c_str(), stdout);
    return 0;
}

}  // namespace

// Two cases of the formulas below. With C = 4 one 8-bit sample stands for 16 pixels, so the rate
// is 8 / 16 = 0.5 bits/pixel. In the error image a difference of 30 gives 278 and is clamped to
// 255, and one of -30 gives -22 and becomes 0.
const Subcommand subsample_subcommand{
    "subsample",
    "subsample --factor C [--taps N] [--window rect|tri|hamming] [--error-image OUT_ERR.TOV] IN.TOV OUT.TOV",
    "subsample an image as the subsampling demo does, and print the PSNR and SSIM",
    "--factor C  keep one sample of every C x C block and repeat it: 1, 2, 4, 8, 16, 32\n"
    "--taps N    prefilter with N taps first: 0 (none, the default), 5, 9, 13, 17, 21\n"
    "--window W  the prefilter's window: rect (default), tri or hamming\n"
    "--error-image E\n"
    "            write the error image to E too, as the demo's Show Error Image does:\n"
    "            5 (OUT - IN) + 128 in whole numbers, clamped to 0..255\n"
    "The results carry the input's header. Prints 'PSNR: X dB' and 'SSIM: s'\n"
    "against the input ('SSIM: \u2014' for a picture narrower or lower than 11\n"
    "pixels), 'Rate: r bits/pixel' (8 / C^2: one 8-bit sample per block) and\n"
    "'Rate counts: fixed'.",
    subsample_line.options(),
    read_then_run<subsample_line, run_subsample>,
};
