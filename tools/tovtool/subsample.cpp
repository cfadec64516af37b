// tovtool subsample: the subsampling demo's coder from a shell, with the PSNR
// of the result against the input.
#include <optional>
#include <string>
#include <vector>

#include "error_image.h"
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
    std::optional<std::string> error_image;  // OUT_ERR.TOV
};

const CommandLine<SubsampleLine> subsample_line{"subsample", &SubsampleLine::files, {
    count_files<SubsampleLine>(2, 2, "expected IN.TOV and OUT.TOV"),
    choice_option("factor", &SubsampleLine::factor, factor_choices, "--factor is needed"),
    choice_option("taps", &SubsampleLine::taps, taps_choices),
    choice_option("window", &SubsampleLine::window, window_choices),
    text_option("error-image", &SubsampleLine::error_image),
}};

int run_subsample(const SubsampleLine& line) {
    std::vector<std::uint8_t> original;
    int columns = 0;
    std::vector<std::string> outputs = {line.files[1]};
    if (line.error_image) outputs.push_back(*line.error_image);
    auto coded = code_tool_image(line.files[0], outputs, [&](TovImage& image) -> Result<CodedImages> {
        columns = image.size.columns;
        std::vector<std::uint8_t> coded = TRY(subsample_image(image.view(), line.factor, line.taps, line.window));
        original = std::move(image.pixels);
        if (!line.error_image) return coded_images(std::move(coded));
        std::vector<std::uint8_t> error(original.size());
        write_error_image(original, coded, error);
        return coded_images(std::move(coded), std::move(error));
    });
    if (!coded) return report_failure("subsample", coded.error());
    if (auto printed = print_quality(original, coded->images[0], columns); !printed)
        return report_failure("subsample", printed.error());
    const double bits_per_pixel = 8.0 / double(line.factor * line.factor);
    std::printf("Rate: %.4f bits/pixel (one 8-bit sample per %d x %d block)\n", bits_per_pixel, line.factor, line.factor);
    print_rate_counts(RdRateCounts::fixed, bits_per_pixel, original.size());
    return 0;
}

}  // namespace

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
