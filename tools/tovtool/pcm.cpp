// tovtool pcm: the PCM demo's coder from a shell, with the PSNR of the result.
#include <cstdio>
#include <string>
#include <vector>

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
};

const CommandLine<PcmLine> pcm_line{"pcm", &PcmLine::files, {
    count_files<PcmLine>(2, 2, "expected IN.TOV and OUT.TOV"),
    integer_option("bits", &PcmLine::bits, 0, 7),
    real_option("dither", &PcmLine::dither, 0.0, 16.0),
    probability_option("errors", &PcmLine::error_probability),
    seed_option("seed", &PcmLine::seed),
}};

int run_pcm(const PcmLine& line) {
    const PcmParameters parameters{line.bits, line.dither, line.error_probability};
    std::vector<std::uint8_t> original;
    auto coded = code_tool_image(line.files[0], std::span(line.files).subspan(1),
                                 [&](TovImage& image) -> Result<CodedImages> {
                                     original = image.pixels;
                                     RandomSource random;  // state 1, as in a fresh program
                                     pcm_code(image.pixels, parameters, random, line.seed);
                                     return coded_images(std::move(image.pixels));
                                 });
    if (!coded) return report_failure("pcm", coded.error());
    print_psnr(original, coded->images[0]);
    return 0;
}

}  // namespace

const Subcommand pcm_subcommand{
    "pcm",
    "pcm [--bits B] [--dither D] [--errors P] [--seed S] IN.TOV OUT.TOV",
    "code an image by PCM as the PCM demo does, and print the PSNR",
    "--bits B    quantise to B bits, 1..7 (0, the default: no quantisation)\n"
    "--dither D  subtractive dither of D quantiser steps, 0..16 (0: none; only with --bits)\n"
    "--errors P  bit error probability of the channel, 0 or 0.0001..1 (default 0)\n"
    "--seed S    seed of the channel's random source: the low 16 bits of S\n"
    "            (default: the calendar time, as the demo does)\n"
    "The random source starts at state 1, as in a freshly started demo. The result\n"
    "carries the input's header. Prints 'PSNR: X dB' against the input, or 'PSNR: inf'.",
    pcm_line.options(),
    read_then_run<pcm_line, run_pcm>,
};
