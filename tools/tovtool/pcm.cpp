// tovtool pcm: the PCM demo's coder from a shell, with the PSNR of the result.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "error_image.h"
#include "image_metrics.h"
#include "pcm_code.h"
#include "subcommands.h"
#include "tool_pipeline.h"
#include "tool_support.h"
#include "tov_file.h"

namespace {

struct PcmLine {
    std::vector<std::string> files;  // IN.TOV, OUT.TOV
    int bits = 0;
    double dither = 0.0;
    double error_probability = 0.0;
    SeedSource seed = calendar_seed;
    std::optional<std::string> error_image;  // OUT_ERR.TOV
};

const CommandLine<PcmLine> pcm_line{"pcm", &PcmLine::files, {
    count_files<PcmLine>(2, 2, "expected IN.TOV and OUT.TOV"),
    integer_option("bits", &PcmLine::bits, 0, 7),
    real_option("dither", &PcmLine::dither, 0.0, 16.0),
    probability_option("errors", &PcmLine::error_probability),
    seed_option("seed", &PcmLine::seed),
    text_option("error-image", &PcmLine::error_image),
}};

int run_pcm(const PcmLine& line) {
    const PcmParameters parameters{line.bits, line.dither, line.error_probability};
    std::vector<std::uint8_t> original;
    int columns = 0;
    std::vector<std::string> outputs = {line.files[1]};
    if (line.error_image) outputs.push_back(*line.error_image);
    auto coded = code_tool_image(line.files[0], outputs, [&](TovImage& image) -> Result<CodedImages> {
        columns = image.size.columns;
        RandomSource random;  // state 1, as in a fresh program
        std::vector<std::uint8_t> coded = TRY(pcm_code(image.view(), parameters, random, line.seed));
        original = std::move(image.pixels);
        if (!line.error_image) return coded_images(std::move(coded));
        std::vector<std::uint8_t> error(original.size());
        write_error_image(original, coded, error);
        return coded_images(std::move(coded), std::move(error));
    });
    if (!coded) return report_failure("pcm", coded.error());
    if (auto printed = print_quality(original, coded->images[0], columns); !printed)
        return report_failure("pcm", printed.error());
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
