// tovtool vq: the vector quantisation demo's coder from a shell. Trains a
// codebook by LBG on the image itself or on files of the user's choice, codes
// the image with it and prints the quality, the rates and what training did
// at each codebook size.
#include <cstdio>
#include <string>
#include <vector>

#include "image_metrics.h"
#include "subcommands.h"
#include "tool_support.h"
#include "tov_file.h"
#include "vq.h"
#include "vq_training.h"

namespace {

struct VqLine {
    std::vector<std::string> files;  // IN.TOV, DECODED.TOV [CODEBOOK.TOV [ERROR.TOV]]
    int block = 4, bits = 8;
    std::vector<std::string> training;  // the files of --train; none: the image itself
};

constexpr Choice<int> block_choices[] = {{"2", 2}, {"4", 4}};

// "self", or a comma-separated list of TOV files; an empty name is refused
// rather than read as the current directory.
Result<void> read_training(VqLine& line, std::string_view text) {
    line.training.clear();
    if (text == "self") return {};
    const std::string refusal = "--train must be self or a comma-separated list of TOV files, not '" +
                                std::string(text) + "'";
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string_view name = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
        if (name.empty()) return Failure{refusal + (text.empty() ? "" : ": it holds an empty name")};
        line.training.emplace_back(name);
        if (comma == std::string_view::npos) return {};
        start = comma + 1;
    }
}

const CommandLine<VqLine> vq_line{"vq", &VqLine::files, {
    count_files<VqLine>(2, 4, "expected IN.TOV and DECODED.TOV, then CODEBOOK.TOV and ERROR.TOV if wanted"),
    choice_option("block", &VqLine::block, block_choices, "--block is needed: 2 or 4"),
    integer_option("bits", &VqLine::bits, 1, 10, "--bits is needed: 1..10"),
    option<VqLine>("train", OptionKind::value, read_training),
}};

// The input's header with the size fields of another picture (the codebook's).
TovHeader header_of_size(TovHeader header, ImageSize size) {
    const TovHeader counts = tov_header_for(size);
    for (std::size_t k = 41; k <= 44; ++k) header[k] = counts[k];
    return header;
}

std::size_t blocks_of(const TovImage& image, int block) {
    return std::size_t((image.size.columns + block - 1) / block) * std::size_t((image.size.rows + block - 1) / block);
}

void print_training(const VqLine& line, std::size_t vectors, const VqTraining& training) {
    if (line.training.empty()) {
        std::printf("Training set: %zu vectors, the image's own\n", vectors);
    } else {
        std::printf("Training set: %zu vectors of %zu file%s:", vectors, line.training.size(),
                    line.training.size() == 1 ? "" : "s");
        for (const std::string& path : line.training) std::printf(" %s", path.c_str());
        std::printf("\n");
    }
    const double components = double(vectors) * double(line.block * line.block);
    std::printf("Training by codebook size (distortion: the last pass's sum of squared distances):\n");
    std::printf(" size  passes  reseeded          distortion  per pixel\n");
    for (const VqSizeFigures& size : training.sizes)
        std::printf("%5d  %6d  %8d  %18.4f  %9.4f\n", size.size, size.passes, size.reseeded, size.distortion,
                    size.distortion / components);
}

// Everything is read and coded before the first file is created, and each
// file is written whole or removed again.
int run_vq(const VqLine& line) {
    auto image = load_tov_image(line.files[0]);
    if (!image) return report_failure("vq", image.error());
    auto training_images = read_training_images(line.training);
    if (!training_images) return report_failure("vq", "--train: " + training_images.error());
    auto vectors = training_vectors(*training_images, line.block);
    if (!vectors) return report_failure("vq", vectors.error());
    training_images->clear();

    const GreyView view = image->view();
    auto coded = vq_code(view, *vectors, {line.block, line.bits});
    if (!coded) return report_failure("vq", coded.error());
    const ImageSize codebook_size{coded->codebook_columns, coded->codebook_rows};
    const std::vector<std::uint8_t>* pictures[] = {&coded->decoded, &coded->codebook, &coded->error};
    for (std::size_t k = 1; k < line.files.size(); ++k) {
        const bool codebook = k == 2;
        const auto written =
            write_tov_image(line.files[k], codebook ? header_of_size(image->header, codebook_size) : image->header,
                            codebook ? codebook_size : image->size, *pictures[k - 1], tov_plain_words);
        if (!written) return report_failure("vq", written.error());
    }

    std::printf("MSE: %.4f\n", mean_squared_error(image->pixels, coded->decoded));
    if (auto printed = print_quality(image->pixels, coded->decoded, image->size.columns); !printed)
        return report_failure("vq", printed.error());
    std::printf("Rate: %.4f bits/pixel (blocks x b / pixels)\n", coded->bits_per_pixel);
    if (coded->codebook_sent)
        std::printf("Rate with the codebook: %.4f bits/pixel (trained on the image, it is sent with the indices: "
                    "%d x %d bytes, %.4f bits/pixel more)\n",
                    coded->sent_bits_per_pixel(), 1 << line.bits, line.block * line.block,
                    coded->codebook_bits_per_pixel);
    print_rate_counts(RdRateCounts::fixed, coded->sent_bits_per_pixel(), image->pixels.size());
    std::printf("Index entropy: %.4f bits, %.4f bits/pixel in place of b\n", coded->index_entropy,
                coded->entropy_bits_per_pixel);
    const std::size_t training_count =
        line.training.empty() ? blocks_of(*image, line.block) : vectors->size() / std::size_t(line.block * line.block);
    print_training(line, training_count, coded->training);
    return 0;
}

}  // namespace

const Subcommand vq_subcommand{
    "vq",
    "vq --block K --bits B [--train self|FILE[,FILE...]] IN.TOV DECODED.TOV [CODEBOOK.TOV [ERROR.TOV]]",
    "code an image by vector quantisation with an LBG codebook as the VQ demo does",
    "--block K   the blocks: 2 (2 x 2) or 4 (4 x 4), each a vector of K^2 pixels\n"
    "            row by row; blocks crossing the right or bottom edge repeat\n"
    "            the edge pixels\n"
    "--bits B    1..10: the codebook has 2^B codewords, each block is sent as\n"
    "            a B-bit index\n"
    "--train T   what the codebook is trained on: self (the default), the\n"
    "            image's own blocks; or TOV files, comma-separated, their\n"
    "            blocks image after image in the order given (a file called\n"
    "            self is ./self)\n"
    "Training is LBG: from the centroid of the training vectors, every codeword\n"
    "is split in two along the principal axis of its cell and the codebook\n"
    "refined (at most 20 passes of nearest-codeword assignment and centroids,\n"
    "until the distortion improves by at most 0.1 %), empty cells reseeded by\n"
    "the worst-coded vectors, until 2^B codewords. Every block then becomes the\n"
    "index of its nearest codeword (ties to the lowest index), decoded as that\n"
    "codeword rounded to 0..255. Writes the decoded image, then if named the\n"
    "codebook picture (the codewords in index order, 16 a row, each a 16 x 16\n"
    "tile framed by black lines: (17 G + 1) x (17 ceil(2^B / G) + 1) pixels for\n"
    "G = min(2^B, 16); it carries the input's header with that size) and the\n"
    "error image (5 (decoded - input) + 128, clamped to 0..255; the input's\n"
    "header). Prints 'MSE: m' (four decimals), 'PSNR: X dB' (or 'PSNR: inf') and\n"
    "'SSIM: s' ('SSIM: \u2014' for a picture narrower or lower than 11 pixels) of\n"
    "the decoded image against the input, 'Rate: r bits/pixel' (blocks x B /\n"
    "pixels); with a codebook trained on the image, which the decoder must be\n"
    "sent, 'Rate with the codebook' (2^B x K^2 bytes more, each component a\n"
    "byte); 'Rate counts: fixed'; the entropy of the indices over the image's\n"
    "blocks and the same\n"
    "rate with it in place of B, the training set's size, and for every\n"
    "codebook size 1, 2, 4 .. 2^B the refinement passes (the rerun after a\n"
    "reseed included), the codewords reseeded and the distortion of the last\n"
    "pass (the sum of squared distances over the training set; per pixel: that\n"
    "sum / (vectors x K^2)).",
    vq_line.options(),
    read_then_run<vq_line, run_vq>,
};
