// tovtool dpcm: the DPCM demo's coder from a shell, with the PSNR of the
// decoded image and the rate (entropy of the quantiser indices).
#include <cstdio>
#include <optional>
#include <string>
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

struct DpcmLine {
    std::vector<std::string> files;  // IN.TOV, OUT_DECODED.TOV, OUT_DIFF.TOV
    int bits = 0, model = 0;
    bool odd = false;
    double error_probability = 0.0;
    SeedSource seed = calendar_seed;
    std::optional<std::string> table;  // a row's name, or "fit"
    int table_row = -1;                // -1: fitted to the input
};

Result<void> both_needed(DpcmLine&, const Arguments& words) {
    if (!words.has("bits") || !words.has("model")) return Failure{"--bits and --model are needed"};
    return {};
}

Result<void> read_odd(DpcmLine& line, std::string_view) {
    if (line.bits == 1) return Failure{"--odd needs --bits 2 or more (1 level is no quantiser)"};
    line.odd = true;
    return {};
}

// The row of the table that --table names, or the input's own, unless fitted.
Result<void> find_table_row(DpcmLine& line, const Arguments&) {
    if (line.table == "fit") return {};
    auto row = table_row_for(line.table, line.files[0]);
    if (!row) return Failure{row.error() + ", or be fit"};
    line.table_row = *row;
    return {};
}

const CommandLine<DpcmLine> dpcm_line{"dpcm", &DpcmLine::files, {
    count_files<DpcmLine>(3, 3, "expected IN.TOV, OUT_DECODED.TOV and OUT_DIFF.TOV"),
    check_line<DpcmLine>(both_needed),
    integer_option("bits", &DpcmLine::bits, 1, 6),
    integer_option("model", &DpcmLine::model, 0, 3),
    option<DpcmLine>("odd", OptionKind::flag, read_odd),
    probability_option("errors", &DpcmLine::error_probability),
    seed_option("seed", &DpcmLine::seed),
    text_option("table", &DpcmLine::table),
    check_line<DpcmLine>(find_table_row),
}};

int run_dpcm(const DpcmLine& line) {
    const bool fit = line.table == "fit";
    const std::string& input_path = line.files[0];
    std::optional<DpcmPredictionRow> row;
    std::vector<std::uint8_t> original, indices;
    int image_columns = 0;
    auto coded = code_tool_image(
        input_path, std::span(line.files).subspan(1), [&](TovImage& image) -> Result<CodedImages> {
            auto chosen = fit ? dpcm_fit_row(image.view(), line.model)
                              : Result<DpcmPredictionRow>(dpcm_table_row(line.table_row, line.model));
            if (!chosen) return Failure{input_path + ": " + chosen.error()};
            row = *chosen;
            image_columns = image.size.columns;
            const DpcmParameters parameters{line.bits,         line.odd ? 1 : 0, line.model, row->coefficients,
                                            row->variance, line.error_probability};
            RandomSource random;  // state 1, as in a fresh program
            DpcmResults results = TRY(dpcm_code(image.view(), parameters, random, line.seed, DpcmIndices::wanted));
            original = std::move(image.pixels);
            indices = std::move(results.indices);
            return coded_images(std::move(results.decoded), std::move(results.difference));
        });
    if (!coded) return report_failure("dpcm", coded.error());
    print_row(fit ? "fitted to the image" : "table row " + std::string(dpcm_image_names[std::size_t(line.table_row)]),
              line.model, *row);
    if (auto printed = print_quality(original, coded->images[0], image_columns); !printed)
        return report_failure("dpcm", printed.error());
    const double bits_per_pixel = entropy_bits(indices);
    std::printf("Rate: %.3f bits/pixel (entropy of the quantiser indices)\n", bits_per_pixel);
    print_rate_counts(RdRateCounts::entropy, bits_per_pixel, original.size());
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
    "used, the decoded image's PSNR and SSIM against the input ('SSIM: \u2014' for a\n"
    "picture narrower or lower than 11 pixels), the empirical entropy of the\n"
    "indices the encoder sent ('Rate: r bits/pixel') and what that rate counts\n"
    "('Rate counts: entropy', the rate an ideal entropy coder would reach, and\n"
    "about how many bytes it stands for).",
    dpcm_line.options(),
    read_then_run<dpcm_line, run_dpcm>,
};
