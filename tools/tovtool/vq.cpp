// tovtool vq: the vector quantisation demo's coder from a shell. Trains a
// codebook by LBG on the image itself or on files of the user's choice, codes
// the image with it and prints the quality, the rates and what training did
// at each codebook size.
#include <cstdio>
#include <string>
#include <vector>

#include "coder_options.h"
#include "subcommands.h"
#include "tool_support.h"
#include "tov_file.h"
#include "vq_training.h"

namespace {

// Has to stay above vq_line: objects at namespace scope in one source are set up from top to
// bottom, and vq_line's parameter options are built from this descriptor.
const CoderDescriptor& vq = tool_coder("vq");

// What the command line leaves for run_vq. The option handlers fill it in, and run_vq only reads
// it.
struct VqLine {
    std::vector<std::string> files;  // IN.TOV, DECODED.TOV [CODEBOOK.TOV [ERROR.TOV]]
    ParameterValues values = absent_values(vq.parameters);
    std::vector<std::string> training;  // the files of --train; none: the image itself
};

// "self", or a comma-separated list of TOV files; an empty name is refused
// rather than read as the current directory.
Result<void> read_training(VqLine& line, std::string_view text) {
    // Starting from an empty list makes each call replace the earlier choice, so a later "self"
    // does not keep files named before it.
    line.training.clear();
    if (text == "self") return {};
    const std::string refusal = "--train must be self or a comma-separated list of TOV files, not '" +
                                std::string(text) + "'";
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // Without a further comma the count is npos, which substr takes as the rest of the text.
        // "a.TOV,b.TOV" gives a.TOV from 0 with length 5, then start is 6, no comma follows and
        // b.TOV is the remainder.
        const std::string_view name = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
        // A comma at the end is caught here too: start then equals the text's length, where substr
        // still works and gives an empty name. A wholly empty value gets the refusal without the
        // addition, as there is no list to find fault with.
        if (name.empty()) return Failure{refusal + (text.empty() ? "" : ": it holds an empty name")};
        line.training.emplace_back(name);
        if (comma == std::string_view::npos) return {};
        start = comma + 1;
    }
}

// The lower limit of two files is what lets run_vq use files[0] and files[1] without a test. The
// two parameter options share one set of values, which goes to the coder as it stands.
const CommandLine<VqLine> vq_line{"vq", &VqLine::files, {
    count_files<VqLine>(2, 4, "expected IN.TOV and DECODED.TOV, then CODEBOOK.TOV and ERROR.TOV if wanted"),
    parameter_option(vq, "block", &VqLine::values),
    parameter_option(vq, "bits", &VqLine::values),
    option<VqLine>("train", OptionKind::value, read_training),
}};

// Everything is read and coded before the first file is created, and each
// file is written whole or removed again.
int run_vq(const VqLine& line) {
    // The training files count as inputs beside the image, so an output named like one of them is
    // refused as well. The check comes before any loading, while nothing has been spent or written
    // yet.
    std::vector<std::string> inputs = line.training;
    inputs.push_back(line.files[0]);
    if (auto apart = outputs_apart_from_inputs(inputs, std::span(line.files).subspan(1)); !apart)
        return report_failure("vq", apart.error());
    auto image = load_tov_image(line.files[0]);
    if (!image) return report_failure("vq", image.error());
    auto training_images = read_training_images(line.training);
    if (!training_images) return report_failure("vq", "--train: " + training_images.error());
    // The views are taken from the loaded images, so training_images has to stay alive and
    // unchanged until the coder has returned.
    std::vector<GreyView> training;
    for (const TovImage& other : *training_images) training.push_back(other.view());
    CodingContext context;
    context.training = training;
    // Names and views run in parallel: read_training_images keeps the order of the paths, so entry
    // i of one belongs to entry i of the other. Both are empty when the image trains its own
    // codebook.
    context.training_names = line.training;
    auto coded = vq.code(image->view(), line.values, context);
    if (!coded) return report_failure("vq", coded.error());

    // files[0] is the input, so output k takes picture k - 1: decoded image, codebook, error
    // image. The coder must return at least as many pictures as there are outputs, in this order;
    // those without a file name are left unwritten.
    for (std::size_t k = 1; k < line.files.size(); ++k) {
        const CodedPicture& picture = coded->pictures[k - 1];
        // A picture that states no size has the input's, and its header goes out unchanged. The
        // codebook picture differs: by the help's formula, 10 bits give 1024 tiles in 64 rows of
        // 16, so 273 x 1089 pixels.
        const ImageSize size = picture.size.value_or(image->size);
        const TovHeader header = picture.size ? tov_header_with_size(image->header, size) : image->header;
        if (auto written = write_tov_image(line.files[k], header, size, picture.pixels, tov_plain_words); !written)
            return report_failure("vq", written.error());
    }
    // The report comes last, so standard output stays empty when a file could not be written.
    // fputs takes the text as it is, where printf would read a percent sign in it as a format.
    std::fputs(coded->printed.c_str(), stdout);
    return 0;
}

}  // namespace

// The rates in the help, worked for a 256 x 256 image with K = 4 and B = 8: 4096 blocks x 8 bits /
// 65536 pixels = 0.5 bits/pixel. The codebook adds 256 x 16 bytes = 32768 bits, another 0.5.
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
