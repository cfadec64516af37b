// tovtool dpcm: the DPCM demo's coder from a shell, with the PSNR of the
// decoded image and the rate (entropy of the quantiser indices).
#include <cstdio>
#include <optional>
#include <vector>

#include "dpcm_code.h"
#include "dpcm_fit.h"
#include "image_metrics.h"
#include "subcommands.h"
#include "tool_pipeline.h"
#include "tool_support.h"
#include "tov_file.h"

namespace {

// The row a coding uses, as the help's table lists it.
void print_row(const std::string& source, int model, const DpcmPredictionRow& row) {
    const DpcmCoefficients& c = row.coefficients;
    std::printf("Prediction (%s, model %d): c_L %g, c_U %g, c_UL %g, c_UR %g, v %.6f\n", source.c_str(), model, c.left,
                c.up, c.up_left, c.up_right, row.variance);
}

const OptionSpec options[] = {{"bits", true}, {"odd", false}, {"model", true},
                              {"table", true}, {"errors", true}, {"seed", true}};

int run_dpcm(const Arguments& arguments) {
    if (arguments.positional.size() != 3)
        return report_usage_error("dpcm", "expected IN.TOV, OUT_DECODED.TOV and OUT_DIFF.TOV");
    if (!arguments.has("bits") || !arguments.has("model")) return report_usage_error("dpcm", "--bits and --model are needed");
    auto bits = parse_integer("bits", *arguments.value("bits"), 1, 6);
    if (!bits) return report_usage_error("dpcm", bits.error());
    auto model = parse_integer("model", *arguments.value("model"), 0, 3);
    if (!model) return report_usage_error("dpcm", model.error());
    const bool odd = arguments.flags.contains("odd");
    if (odd && *bits == 1) return report_usage_error("dpcm", "--odd needs --bits 2 or more (1 level is no quantiser)");
    double probability = 0.0;
    if (auto errors = arguments.value("errors")) {
        auto parsed = parse_error_probability("errors", *errors);
        if (!parsed) return report_usage_error("dpcm", parsed.error());
        probability = *parsed;
    }
    auto seed = seed_from_arguments(arguments);
    if (!seed) return report_usage_error("dpcm", seed.error());
    const bool fit = arguments.value("table") == "fit";
    const auto table_row = fit ? Result<int>(-1) : table_row_for(arguments, arguments.positional[0]);
    if (!table_row) return report_usage_error("dpcm", table_row.error() + ", or be fit");

    const std::string& input_path = arguments.positional[0];
    std::optional<DpcmPredictionRow> row;
    std::vector<std::uint8_t> original, indices;
    auto coded = code_tool_image(
        input_path, std::span(arguments.positional).subspan(1), [&](TovImage& image) -> Result<CodedImages> {
            const int columns = image.size.columns, rows = image.size.rows;
            auto chosen = fit ? dpcm_fit_row(image.pixels, columns, rows, int(*model))
                              : Result<DpcmPredictionRow>(dpcm_table_row(*table_row, int(*model)));
            if (!chosen) return Failure{input_path + ": " + chosen.error()};
            row = *chosen;
            original = image.pixels;
            std::vector<std::uint8_t> difference(original.size());
            indices.resize(original.size());
            const DpcmParameters parameters{
                int(*bits), odd ? 1 : 0, int(*model), row->coefficients, row->variance, probability};
            RandomSource random;  // state 1, as in a fresh program
            if (!dpcm_code(image.pixels, difference, columns, rows, parameters, random, *seed, indices))
                return Failure{"not enough memory for the coder"};
            return coded_images(std::move(image.pixels), std::move(difference));
        });
    if (!coded) return report_failure("dpcm", coded.error());
    print_row(fit ? "fitted to the image" : "table row " + std::string(dpcm_image_names[std::size_t(*table_row)]),
              int(*model), *row);
    print_psnr(original, coded->images[0]);
    std::printf("Rate: %.3f bits/pixel (entropy of the quantiser indices)\n", entropy_bits(indices));
    return 0;
}

}  // namespace

const Subcommand dpcm_subcommand{
    "dpcm",
    "dpcm --bits B [--odd] --model M [--table NAME|fit] [--errors P] [--seed S] IN.TOV OUT_DECODED.TOV OUT_DIFF.TOV",
    "code an image by DPCM as the DPCM demo does; print the PSNR and the rate",
    "--bits B    bits per quantiser index, 1..6 (2^B levels)\n"
    "--odd       2^B - 1 levels instead (B >= 2)\n"
    "--model M   prediction model 0..3: left; + up; + up-left; + up-right\n"
    "--table N   whose coefficients and error variance to use: camm200, zone200,\n"
    "            lena200, clown200 or baboon (default: the input's base name),\n"
    "            or fit: the least-squares predictor of the model for the input\n"
    "            itself, over the pixels whose four neighbours lie inside it,\n"
    "            coefficients rounded to 3 decimals, v the mean squared error\n"
    "            they leave, rounded to 6\n"
    "--errors P  bit error probability of the channel, 0 or 0.0001..1 (default 0)\n"
    "--seed S    seed of the channel's random source: the low 16 bits of S\n"
    "            (default: the calendar time, as the demo does)\n"
    "Writes the decoded image and the difference image; both carry the input's\n"
    "header. The difference is trunc(5 (r - input) + 128), clipped to 0..255,\n"
    "where r is the reconstruction before it is truncated to a grey: prediction\n"
    "+ quantised error + 0.5, clipped to 0..255 (the decoded grey is trunc(r)),\n"
    "so it lies 0 to 4 above 5 (decoded - input) + 128. Prints the prediction row\n"
    "used, the decoded image's PSNR against the input and the empirical entropy\n"
    "of the indices the encoder sent.",
    options,
    run_dpcm,
};
