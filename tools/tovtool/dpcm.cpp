// tovtool dpcm: the DPCM demo's coder from a shell, with the PSNR of the
// decoded image and the rate (entropy of the quantiser indices).
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "coder_options.h"
#include "dpcm_tables.h"
#include "subcommands.h"
#include "tool_pipeline.h"
#include "tool_support.h"
#include "tov_file.h"

namespace {

const CoderDescriptor& dpcm = tool_coder("dpcm");

// What the command line gave, filled step by step by the entries of dpcm_line. run_dpcm lends the
// seed and the row name to the coder, so the line has to outlive the coding.
struct DpcmLine {
    std::vector<std::string> files;  // IN.TOV, OUT_DECODED.TOV, OUT_DIFF.TOV
    ParameterValues values = absent_values(dpcm.parameters);
    SeedSource seed = calendar_seed;
    std::optional<std::string> table;  // a row's name, or "fit"
    // A view of the name in dpcm_image_names, not a copy.
    std::string_view table_row;        // the row's name; empty: fitted to the input

    int value(std::string_view key) const { return int_value_of(dpcm.parameters, values, key); }
};

// Asks which words were given instead of looking at stored values, and names both options even if
// just one is missing.
Result<void> both_needed(DpcmLine&, const Arguments& words) {
    if (!words.has("bits") || !words.has("model")) return Failure{"--bits and --model are needed"};
    return {};
}

// One bit would give 2^1 - 1 = 1 level, while two bits give 3. The test reads the stored bits, so
// --bits has to be read before this runs, wherever the user wrote it.
Result<void> read_odd(DpcmLine& line, std::string_view) {
    if (line.value("bits") == 1) return Failure{"--odd needs --bits 2 or more (1 level is no quantiser)"};
    set_value(dpcm.parameters, line.values, "odd", 1);
    return {};
}

// The row of the table that --table names, or the input's own, unless fitted.
Result<void> find_table_row(DpcmLine& line, const Arguments&) {
    // An absent --table is an empty optional, which compares unequal to "fit" and goes on to the
    // lookup, where the input's path is at hand to choose the row.
    if (line.table == "fit") {
        // table_row stays empty on this way out, and the fit parameter tells the coder to compute
        // the predictor.
        set_value(dpcm.parameters, line.values, "fit", 1);
        return {};
    }
    auto row = table_row_for(line.table, line.files[0]);
    // The word fit is handled above and not by table_row_for, so it is added to the refusal here.
    if (!row) return Failure{row.error() + ", or be fit"};
    line.table_row = dpcm_image_names[std::size_t(*row)];
    return {};
}

// The order of the entries matters. The file count comes first because find_table_row uses
// files[0], bits comes before odd because read_odd uses its value, and find_table_row comes last
// because it needs the text of --table.
const CommandLine<DpcmLine> dpcm_line{"dpcm", &DpcmLine::files, {
    count_files<DpcmLine>(3, 3, "expected IN.TOV, OUT_DECODED.TOV and OUT_DIFF.TOV"),
    check_line<DpcmLine>(both_needed),
    parameter_option(dpcm, "bits", &DpcmLine::values),
    parameter_option(dpcm, "model", &DpcmLine::values),
    option<DpcmLine>("odd", OptionKind::flag, read_odd),
    parameter_option(dpcm, "errors", &DpcmLine::values),
    seed_option("seed", &DpcmLine::seed),
    text_option("table", &DpcmLine::table),
    check_line<DpcmLine>(find_table_row),
}};

int run_dpcm(const DpcmLine& line) {
    const std::string& input_path = line.files[0];
    std::string printed;
    auto coded = code_tool_image(
        input_path, std::span(line.files).subspan(1), [&](TovImage& image) -> Result<CodedImages> {
            // The context borrows from line and input_path: the seed is passed by address. Both
            // live until run_dpcm returns, which is after the coder is done with them.
            CodingContext context;
            context.seed = &line.seed;
            context.input_path = input_path;
            context.image_name = line.table_row;
            auto results = dpcm.code(image.view(), line.values, context);
            // A failure that carries a title is made anew with the input's path before its text;
            // one without a title is passed on as it came.
            if (!results && results.failure().title()) return Failure{input_path + ": " + results.error()};
            if (!results) return std::move(results).failure();
            printed = std::move(results->printed);
            // Two pictures for the two output paths, as the line accepts exactly three files.
            return tool_pictures(std::move(results.value()), 2);
        });
    if (!coded) return report_failure("dpcm", coded.error());
    // Held back until the coding and its outputs have succeeded, so a failed run prints no
    // figures.
    std::fputs(printed.c_str(), stdout);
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
