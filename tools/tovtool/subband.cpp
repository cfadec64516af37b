// tovtool subband: the subband demo's coder from a shell, with the MSE and
// PSNR of the decoded image, the rate and a table of the bands' figures.
#include <cstdio>
#include <string>
#include <vector>

#include "coder_options.h"
#include "subcommands.h"
#include "tool_pipeline.h"
#include "tool_support.h"
#include "tov_file.h"

namespace {

// This has to stand above subband_line, which uses the reference while it is being built: objects
// at namespace scope in one file are initialised from top to bottom.
const CoderDescriptor& subband = tool_coder("subband");

struct SubbandLine {
    std::vector<std::string> files;  // IN.TOV, DECODED.TOV [BANDS.TOV [ERROR.TOV]]
    // Each new line starts from the absent values of the coder's own parameter list, so a
    // parameter added to the descriptor gets its place here without a change to this struct.
    ParameterValues values = absent_values(subband.parameters);
};

// --zero's range follows --levels, so it is read once the level count is
// known: 0 when absent.
Result<void> read_zero(SubbandLine& line, const Arguments& words) {
    const int levels = int_value_of(subband.parameters, line.values, "levels");
    // Stored before the test for the option, so that the coder finds 0 and not an absent value
    // when --zero is not given.
    set_value(subband.parameters, line.values, "zero", 0);
    if (!words.has("zero")) return {};
    // The upper bound is the level count itself: --levels 3 admits 0, 1, 2 and 3. A 4 is refused,
    // and the message ends in "(0..L for --levels 3)" to show where the bound came from.
    auto zero = parse_integer("zero", *words.value("zero"), 0, levels);
    if (!zero) return Failure{zero.error() + " (0..L for --levels " + std::to_string(levels) + ")"};
    set_value(subband.parameters, line.values, "zero", double(*zero));
    return {};
}

// The entry for zero has no reader of its own; it makes the option known to the table, and
// read_zero fetches its text from the words. That check comes after the levels entry because its
// range depends on the value stored there.
const CommandLine<SubbandLine> subband_line{"subband", &SubbandLine::files, {
    count_files<SubbandLine>(2, 4, "expected IN.TOV and DECODED.TOV, then BANDS.TOV and ERROR.TOV if wanted"),
    parameter_option(subband, "filter", &SubbandLine::values),
    parameter_option(subband, "levels", &SubbandLine::values),
    parameter_option(subband, "step", &SubbandLine::values),
    parameter_option(subband, "steps", &SubbandLine::values),
    option<SubbandLine>("zero", OptionKind::value, nullptr),  // read by read_zero
    check_line<SubbandLine>(read_zero),
}};

int run_subband(const SubbandLine& line) {
    // Declared outside the lambda because the coder makes the figures together with the pictures,
    // while they may be printed only once the files are written.
    std::string printed;
    // One to three paths, in the fixed order decoded, bands, error. With three names on the
    // command line there are two outputs, so the error image is left out.
    const std::span<const std::string> outputs = std::span(line.files).subspan(1);
    auto coded = code_tool_image(line.files[0], outputs, [&](TovImage& image) -> Result<CodedImages> {
        // TRY leaves the lambda with the coder's failure, which code_tool_image then hands back as
        // its own.
        Coded results = TRY(subband.code(image.view(), line.values, {}));
        // The text must be taken out first, because the next statement gives the whole of results
        // away.
        printed = std::move(results.printed);
        // The number of paths is passed on so that the pictures match the files named;
        // code_tool_image fails when there are more images than paths.
        return tool_pictures(std::move(results), outputs.size());
    });
    // Returning here keeps the figures off standard output when coding or writing failed, so a
    // script never reads numbers without their pictures.
    if (!coded) return report_failure("subband", coded.error());
    // fputs takes the text as it is, so a percent sign in it is not read as a format.
    std::fputs(printed.c_str(), stdout);
    return 0;
}

}  // namespace

// A worked case of the weighted rule in the help below, with L = 3 and S = 8: LL has e = -3 and
// step 1, HL and LH of level 1 have e = 0 and step 8, HH of level 1 has e = 1 and step 16, and HH
// of level 3 has e = -1 and step 4. With S = 1 the LL step would be 1/8, which the 5/3 bank raises
// to 1.
const Subcommand subband_subcommand{
    "subband",
    "subband --filter 53|97 --levels L --step S [--zero Z] [--steps uniform|weighted] IN.TOV DECODED.TOV "
    "[BANDS.TOV [ERROR.TOV]]",
    "code an image in wavelet subbands as the subband demo does; print the figures of each band",
    "--filter F  the filter bank of JPEG 2000: 53, the reversible integer 5/3, or\n"
    "            97, the irreversible 9/7 (on doubles)\n"
    "--levels L  the levels of the dyadic decomposition: 1..5; each splits the\n"
    "            top-left (low) region of the one before into four bands\n"
    "--step S    the quantiser step: 1, 2, 4, 8, 16, 32 or 64; a coefficient c of\n"
    "            a band becomes round(c / S_b), restored as that times S_b, where\n"
    "            S_b is the band's step (--steps)\n"
    "--zero Z    the finest levels set to zero: 0..L (default 0); level 1 is\n"
    "            the finest, and at Z = L only the low band is left\n"
    "--steps R   how each band's step follows from S: weighted (the default) or\n"
    "            uniform. Neither bank is orthonormal: a low band keeps the level\n"
    "            of a flat picture and a high band doubles the finest detail, so\n"
    "            against an orthonormal bank a band of level l is scaled by 2^e,\n"
    "            e = -L for LL, -(l - 1) for HL and LH, 2 - l for HH. weighted\n"
    "            gives each band S_b = S 2^e (with 53 at least 1), the step an\n"
    "            orthonormal bank would take: finer in the low and coarse bands,\n"
    "            coarser in the finest HH. uniform gives every band S_b = S, which\n"
    "            quantises the low band 2^L times more coarsely than an\n"
    "            orthonormal bank at that step, and the finest HH twice as finely.\n"
    "The input less 128 is transformed row by row, then column by column, at\n"
    "each level, with whole-sample symmetric extension at the edges: any size\n"
    "works, odd ones too. With 53, step 1, uniform steps and no zeroed levels the\n"
    "decoded image equals the input. Writes the decoded image, then if named the\n"
    "band picture (the restored coefficients in place: the low band as c + 128,\n"
    "the detail bands as 4 c + 128, rounded and clamped to 0..255) and the error\n"
    "image (5 (decoded - input) + 128, clamped to 0..255); all carry the input's\n"
    "header. Prints 'MSE: m' (four decimals), 'PSNR: X dB' (or 'PSNR: inf') and\n"
    "'SSIM: s' ('SSIM: \u2014' for a picture narrower or lower than 11 pixels) of\n"
    "the decoded image against the input, 'Rate: r bits/pixel' (over the 3 L + 1\n"
    "bands, each band's samples times the entropy of its quantiser indices, per\n"
    "image pixel; zeroed bands count 0), 'Rate counts: entropy' (what an ideal\n"
    "entropy coder would reach, and about how many bytes it stands for), and a\n"
    "table of the bands in that order\n"
    "(level 1 HL, LH, HH, ..., level L, then LL): each one's size, its step S_b,\n"
    "the entropy of its indices and its share of the coefficients' energy in\n"
    "percent. The energy is taken in the orthonormal scale whatever the steps, a\n"
    "band's sum of (c 2^-e)^2 before quantising, so that the shares are those an\n"
    "orthonormal bank would give: as the pixels' energy is kept by such a bank,\n"
    "the low band of a photograph holds most of it.",
    subband_line.options(),
    read_then_run<subband_line, run_subband>,
};
