// tovtool dct: the DCT demo's coder from a shell, with the MSE and PSNR of the
// decoded image and the rate (entropy of the kept coefficients' indices).
#include <cstdio>
#include <string>
#include <vector>

#include "coder_options.h"
#include "subcommands.h"
#include "tool_pipeline.h"
#include "tool_support.h"
#include "tov_file.h"

namespace {

// Looked up during static initialisation, so a name that is not registered aborts the program
// whichever subcommand was asked for. It stands first because the default values in DctLine and
// the option table below both read its parameters.
const CoderDescriptor& dct = tool_coder("dct");

struct DctLine {
    std::vector<std::string> files;  // IN.TOV, DECODED.TOV [COEFFS.TOV [ERROR.TOV]]
    ParameterValues values = absent_values(dct.parameters);
};

// --keep's range follows --block, so it is read once the block size is known:
// N^2 when absent.
Result<void> read_keep(DctLine& line, const Arguments& words) {
    // With --block 8 the largest keep is 64, with --block 4 it is 16.
    const int block = int_value_of(dct.parameters, line.values, "block"), most = block * block;
    // The default is stored before --keep is looked at, so an absent option leaves all N^2
    // coefficients and a given one overwrites the value.
    set_value(dct.parameters, line.values, "keep", most);
    if (!words.has("keep")) return {};
    auto keep = parse_integer("keep", *words.value("keep"), 1, most);
    // The plain range refusal would not show why the limit is what it is, so the block size that
    // set it is added.
    if (!keep) return Failure{keep.error() + " (N^2 for --block " + std::to_string(block) + ")"};
    set_value(dct.parameters, line.values, "keep", double(*keep));
    return {};
}

// The block option stands before the check that runs read_keep, since that check reads the block
// size from the values. The keep entry has no reader of its own and only makes the word known.
const CommandLine<DctLine> dct_line{"dct", &DctLine::files, {
    count_files<DctLine>(2, 4, "expected IN.TOV and DECODED.TOV, then COEFFS.TOV and ERROR.TOV if wanted"),
    parameter_option(dct, "block", &DctLine::values),
    option<DctLine>("keep", OptionKind::value, nullptr),  // read by read_keep
    check_line<DctLine>(read_keep),
    parameter_option(dct, "step", &DctLine::values),
}};

int run_dct(const DctLine& line) {
    std::string printed;
    // Everything after the input is an output, one to three paths, and their number decides how
    // many pictures the coding hands over.
    const std::span<const std::string> outputs = std::span(line.files).subspan(1);
    // The coder's text is caught in printed, outside the lambda, and reaches standard output only
    // once code_tool_image has succeeded; a failure prints no figures.
    auto coded = code_tool_image(line.files[0], outputs, [&](TovImage& image) -> Result<CodedImages> {
        Coded results = TRY(dct.code(image.view(), line.values, {}));
        // The text is moved out first, because the next line gives the whole of results away.
        printed = std::move(results.printed);
        return tool_pictures(std::move(results), outputs.size());
    });
    if (!coded) return report_failure("dct", coded.error());
    std::fputs(printed.c_str(), stdout);
    return 0;
}

}  // namespace

const Subcommand dct_subcommand{
    "dct",
    "dct [--block N] [--keep K] [--step D] IN.TOV DECODED.TOV [COEFFS.TOV [ERROR.TOV]]",
    "code an image by block DCT as the DCT demo does; print the MSE, PSNR and rate",
    "--block N   the transform's block size, N x N: 4, 8 or 16 (default 8)\n"
    "--keep K    coefficients kept in each block, the first K in zigzag order:\n"
    "            1..N^2 (default N^2, all of them)\n"
    "--step D    the quantiser step: 1, 2, 4, 8, 16, 32, 64 or 128 (default 16);\n"
    "            a kept coefficient F becomes round(F / D), restored as that times D\n"
    "Blocks crossing the right or bottom edge are filled by repeating the edge\n"
    "pixels. Writes the decoded image, then if named the coefficient picture\n"
    "(each block's restored coefficients F' in its place, as 32 log2(1 + |F'|),\n"
    "clamped to 0..255) and the error image (5 (decoded - input) + 128, clamped to\n"
    "0..255); all carry the input's header. Prints 'MSE: m' (four decimals) and\n"
    "'PSNR: X dB' (or 'PSNR: inf') and 'SSIM: s' ('SSIM: \u2014' for a picture\n"
    "narrower or lower than 11 pixels) of the decoded image against the input,\n"
    "'Rate counts: entropy' after the rate (what an ideal entropy coder would\n"
    "reach, and about how many bytes it stands for), and\n"
    "'Rate: r bits/pixel': for each kept zigzag position the entropy of its\n"
    "quantiser index over all blocks, summed, times the blocks, per image pixel.",
    dct_line.options(),
    read_then_run<dct_line, run_dct>,
};
