// tovtool pcm: the PCM demo's coder from a shell, with the PSNR of the result.
#include <cstdio>
#include <vector>

#include "image_metrics.h"
#include "pcm_code.h"
#include "subcommands.h"
#include "tool_pipeline.h"
#include "tool_support.h"
#include "tov_file.h"

namespace {

const OptionSpec options[] = {{"bits", true}, {"dither", true}, {"errors", true}, {"seed", true}};

int run_pcm(const Arguments& arguments) {
    if (arguments.positional.size() != 2) return report_usage_error("pcm", "expected IN.TOV and OUT.TOV");
    PcmParameters parameters;
    if (auto bits = arguments.value("bits")) {
        auto parsed = parse_integer("bits", *bits, 0, 7);
        if (!parsed) return report_usage_error("pcm", parsed.error());
        parameters.bits = int(*parsed);
    }
    if (auto dither = arguments.value("dither")) {
        auto parsed = parse_real("dither", *dither, 0.0, 16.0);
        if (!parsed) return report_usage_error("pcm", parsed.error());
        parameters.dither = *parsed;
    }
    if (auto errors = arguments.value("errors")) {
        auto parsed = parse_error_probability("errors", *errors);
        if (!parsed) return report_usage_error("pcm", parsed.error());
        parameters.error_probability = *parsed;
    }
    auto seed = seed_from_arguments(arguments);
    if (!seed) return report_usage_error("pcm", seed.error());

    std::vector<std::uint8_t> original;
    auto coded = code_tool_image(arguments.positional[0], std::span(arguments.positional).subspan(1),
                                 [&](TovImage& image) -> Result<CodedImages> {
                                     original = image.pixels;
                                     RandomSource random;  // state 1, as in a fresh program
                                     pcm_code(image.pixels, parameters, random, *seed);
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
    options,
    run_pcm,
};
