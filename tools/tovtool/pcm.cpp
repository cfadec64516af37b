// tovtool pcm: the PCM demo's coder from a shell, with the PSNR of the result.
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

// Runs the registered PCM coder on one image: pcm_line reads the words into a PcmLine, and run_pcm
// gives code_tool_image the output paths and a lambda that codes the loaded image. The descriptor
// comes first because the option table below is built from it, and objects in one file are
// initialised in the order of their definitions.
const CoderDescriptor& pcm = tool_coder("pcm");

struct PcmLine {
    std::vector<std::string> files;  // IN.TOV, OUT.TOV
    ParameterValues values = absent_values(pcm.parameters);
    SeedSource seed = calendar_seed;
    // Whether it is set decides two things together: the second output path and the coder's
    // request for an error image.
    std::optional<std::string> error_image;  // OUT_ERR.TOV
};

const CommandLine<PcmLine> pcm_line{"pcm", &PcmLine::files, {
    count_files<PcmLine>(2, 2, "expected IN.TOV and OUT.TOV"),
    parameter_option(pcm, "bits", &PcmLine::values),
    parameter_option(pcm, "dither", &PcmLine::values),
    parameter_option(pcm, "errors", &PcmLine::values),
    seed_option("seed", &PcmLine::seed),
    text_option("error-image", &PcmLine::error_image),
}};

int run_pcm(const PcmLine& line) {
    // One path or two, the coded image first; the lambda asks tool_pictures for just as many
    // pictures.
    std::vector<std::string> outputs = {line.files[1]};
    if (line.error_image) outputs.push_back(*line.error_image);
    // Held outside the lambda until code_tool_image has succeeded, so a failure prints no figures.
    std::string printed;
    auto coded = code_tool_image(line.files[0], outputs, [&](TovImage& image) -> Result<CodedImages> {
        CodingContext context;
        // Only a pointer is stored; line outlives the call that uses it.
        context.seed = &line.seed;
        context.error_image = line.error_image.has_value();
        Coded results = TRY(pcm.code(image.view(), line.values, context));
        // Must be taken before results is moved into tool_pictures on the way out.
        printed = std::move(results.printed);
        return tool_pictures(std::move(results), outputs.size());
    });
    if (!coded) return report_failure("pcm", coded.error());
    std::fputs(printed.c_str(), stdout);
    return 0;
}

}  // namespace

const Subcommand pcm_subcommand{
    "pcm",
    "pcm [--bits B] [--dither D] [--errors P] [--seed S] [--error-image OUT_ERR.TOV] IN.TOV OUT.TOV",
    "code an image by PCM as the PCM demo does, and print the PSNR and SSIM",
    "--bits B    quantise to B bits, 1..7 (0, the default: no quantisation)\n"
    "--dither D  subtractive dither of D quantiser steps, 0..16 (0: none; only with --bits)\n"
    "--errors P  bit error probability of the channel, 0 or 0.0001..1 (default 0)\n"
    "--seed S    seed of the channel's random source: the low 16 bits of S\n"
    "            (default: the calendar time, as the demo does)\n"
    "--error-image E\n"
    "            write the error image to E too, as the demo's Show Error Image does:\n"
    "            5 (OUT - IN) + 128 in whole numbers, clamped to 0..255\n"
    "The random source starts at state 1, as in a freshly started demo. The results\n"
    "carry the input's header. Prints 'PSNR: X dB' against the input, or 'PSNR: inf',\n"
    "then 'SSIM: s' (four decimals; 'SSIM: \u2014' for a picture narrower or lower\n"
    "than 11 pixels).",
    pcm_line.options(),
    read_then_run<pcm_line, run_pcm>,
};
