// tovtool dct: the DCT demo's coder from a shell, with the MSE and PSNR of the
// decoded image and the rate (entropy of the kept coefficients' indices).
#include <cstdio>
#include <string>
#include <vector>

#include "block_dct.h"
#include "image_metrics.h"
#include "subcommands.h"
#include "tool_pipeline.h"
#include "tool_support.h"
#include "tov_file.h"

namespace {

struct DctLine {
    std::vector<std::string> files;  // IN.TOV, DECODED.TOV [COEFFS.TOV [ERROR.TOV]]
    int block = 8, keep = 64, step = 16;  // unless told; keep is N^2 when absent
};

constexpr Choice<int> block_choices[] = {{"4", 4}, {"8", 8}, {"16", 16}};
constexpr Choice<int> step_choices[] = {{"1", 1},   {"2", 2},   {"4", 4},   {"8", 8},
                                        {"16", 16}, {"32", 32}, {"64", 64}, {"128", 128}};

// --keep's range follows --block, so it is read once the block size is known:
// N^2 when absent.
Result<void> read_keep(DctLine& line, const Arguments& words) {
    const int block = line.block, most = block * block;
    line.keep = most;
    if (!words.has("keep")) return {};
    auto keep = parse_integer("keep", *words.value("keep"), 1, most);
    if (!keep) return Failure{keep.error() + " (N^2 for --block " + std::to_string(block) + ")"};
    line.keep = int(*keep);
    return {};
}

const CommandLine<DctLine> dct_line{"dct", &DctLine::files, {
    count_files<DctLine>(2, 4, "expected IN.TOV and DECODED.TOV, then COEFFS.TOV and ERROR.TOV if wanted"),
    choice_option("block", &DctLine::block, block_choices),
    option<DctLine>("keep", OptionKind::value, nullptr),  // read by read_keep
    check_line<DctLine>(read_keep),
    choice_option("step", &DctLine::step, step_choices),
}};

int run_dct(const DctLine& line) {
    std::vector<std::uint8_t> original;
    double bits_per_pixel = 0.0;
    int columns = 0;
    const std::span<const std::string> outputs = std::span(line.files).subspan(1);
    auto coded = code_tool_image(line.files[0], outputs, [&](TovImage& image) -> Result<CodedImages> {
        const DctParameters parameters{line.block, line.keep, line.step};
        DctResults results = TRY(dct_code(image.view(), parameters));
        original = std::move(image.pixels);
        columns = image.size.columns;
        bits_per_pixel = results.bits_per_pixel;
        CodedImages images = coded_images(std::move(results.decoded), std::move(results.coefficients),
                                          std::move(results.error));
        images.resize(outputs.size());  // only the pictures asked for
        return images;
    });
    if (!coded) return report_failure("dct", coded.error());
    std::printf("MSE: %.4f\n", mean_squared_error(original, coded->images[0]));
    if (auto printed = print_quality(original, coded->images[0], columns); !printed)
        return report_failure("dct", printed.error());
    std::printf("Rate: %.3f bits/pixel (entropy of the kept coefficients' quantiser indices)\n", bits_per_pixel);
    print_rate_counts(RdRateCounts::entropy, bits_per_pixel, original.size());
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
