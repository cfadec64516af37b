// tovtool rd: a coder run over its whole parameter range on one image, the
// PSNR of every result against its rate, as an SVG plot and a CSV table.
#include <cstdio>
#include <filesystem>
#include <span>
#include <optional>
#include <string>
#include <vector>

#include "coder.h"
#include "rd_curves.h"
#include "subcommands.h"
#include "svg_plot.h"
#include "tool_support.h"
#include "tov_file.h"
#include "vq_training.h"

namespace {

// Codes one image over a coder's parameter range, or compares all techniques, and turns the curves
// into a CSV table and, if wanted, an SVG plot. rd_line fills an RdLine step by step: the output
// path is taken out of the files before they are counted, and the options that depend on the
// technique are checked last. run_rd then compares the paths, loads the image, gets the curves
// from curves_of and writes them. All coding is done before the first output is created, so an
// image that cannot be read or a sweep that fails leaves no file.
Result<void> write_text_file(const std::string& path, const std::string& text) {
    return write_whole_file(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// take_outputs sets these in three ways: both empty, the csv alone, or both. An svg without a csv
// does not occur, and run_rd relies on that when it takes an empty csv to mean standard output.
struct Outputs {
    std::string svg;  // empty: none
    std::string csv;  // empty: standard output, when svg is empty too
};

struct RdLine {
    std::vector<std::string> files;  // IMAGE.TOV
    Outputs outputs;
    // Null is also the state before --technique is read; since that option is required, null after
    // a successful read means "all".
    const CoderDescriptor* technique = nullptr;  // none: all of them, each at its best setting
    std::optional<std::string> table;  // a row's name, or "fit"
    std::optional<int> table_row;      // none: the image's own row, or fitted when it has none
    std::string images;  // vq: where the test images are; empty: beside IMAGE.TOV
    RdQuality quality = RdQuality::psnr;  // up the plot's axis
};

// -o is taken like --output, and before the files are counted: the word
// sorter passes single-dash words on as files.
Result<void> take_outputs(RdLine& line, const Arguments& words) {
    // Starts from --output, and each -o found below replaces it, so the last -o wins over earlier
    // ones and over --output.
    std::optional<std::string> output = words.value("output");
    std::vector<std::string>& positional = line.files;
    for (std::size_t i = 0; i < positional.size(); ++i) {
        if (positional[i] != "-o") continue;
        // Also keeps the erase below in range, since it removes two words.
        if (i + 1 == positional.size()) return Failure{"-o needs a value"};
        output = positional[i + 1];
        positional.erase(positional.begin() + std::ptrdiff_t(i), positional.begin() + std::ptrdiff_t(i + 2));
        // Steps back so that the word which moved into place i is looked at next. For "-o a.svg
        // X.TOV", i is 0 and the decrement wraps; the loop's ++i brings it back to 0, where X.TOV
        // now stands. Unsigned arithmetic makes this well defined.
        --i;
    }
    if (!output) return {};
    const std::filesystem::path path(*output);
    // The comparison is case-sensitive, so "a.SVG" is refused. For "plots/a.svg" the table goes to
    // "plots/a.csv"; replace_extension changes its path in place, hence the temporary copy.
    if (path.extension() == ".svg")
        line.outputs = {*output, std::filesystem::path(path).replace_extension(".csv").string()};
    else if (path.extension() == ".csv")
        line.outputs = {"", *output};
    else
        return Failure{"-o must name a .svg file (written with a .csv beside it) or a .csv file, not '" + *output +
                       "'"};
    return {};
}

// The names of the techniques whose sweep reads an option: "dpcm", "vq".
std::string readers(bool CoderDescriptor::*reads) {
    std::string names;
    for (const CoderDescriptor* coder : coder_registry())
        if (coder->*reads) names += (names.empty() ? "" : " or ") + std::string(coder->name);
    return names;
}

// Null, which stands for all techniques, reads as false here; a caller that wants "all" to count
// must test for null itself, as the --table check does.
bool reads(const CoderDescriptor* technique, bool CoderDescriptor::*option) {
    return technique && technique->*option;
}

// The row of the coefficient tables, which only DPCM's sweep and the
// comparison read; the test images' directory, which only VQ trains on.
Result<void> check_technique_options(RdLine& line, const Arguments& words) {
    // A null technique is the comparison of all, which takes --table too.
    if (!line.technique || reads(line.technique, &CoderDescriptor::sweep_reads_table_row)) {
        if (line.table && *line.table != "fit") {
            // files[0] exists because count_files comes before this check in rd_line. An absent
            // --table is passed on as well, so that the row can follow from the image's own name.
            // "fit" skips the lookup and leaves table_row empty; curves_of recognises the word
            // itself.
            auto row = table_row_for(line.table, line.files[0]);
            if (!row) return Failure{row.error() + ", or be fit"};
            line.table_row = *row;
        }
    } else if (line.table) {
        return Failure{"--table belongs to --technique " + readers(&CoderDescriptor::sweep_reads_table_row) +
                       " or all"};
    }
    // False for "all" too, so --images is refused there.
    const bool trains = reads(line.technique, &CoderDescriptor::sweep_trains_on_test_images);
    if (!trains && words.has("images"))
        return Failure{"--images belongs to --technique " + readers(&CoderDescriptor::sweep_trains_on_test_images)};
    // An empty line.images means the directory of IMAGE.TOV, so an explicitly empty value has to
    // be caught through words; otherwise it would quietly pick that default.
    if (trains && words.has("images") && line.images.empty()) return Failure{"--images needs a directory"};
    return {};
}

// choice_option keeps a span over this array, not a copy, so it has to live as long as rd_line.
constexpr Choice<RdQuality> qualities[] = {{"psnr", RdQuality::psnr}, {"ssim", RdQuality::ssim}};

// A technique of the registry by its name, or all of them.
Result<void> read_technique(RdLine& line, std::string_view text) {
    // A null result stands both for "all" and for an unknown word; the text tells them apart.
    line.technique = coder_named(text);
    if (line.technique || text == "all") return {};
    std::vector<std::string_view> words;
    for (const CoderDescriptor* coder : coder_registry()) words.push_back(coder->name);
    // "all" is not a coder of the registry, so it is added for the refusal's list.
    words.push_back("all");
    return Failure{choice_refusal("technique", words, text)};
}

// "pcm|dpcm|...|vq|all", as the synopsis lists them.
const std::string technique_words = [] {
    std::string words;
    for (const CoderDescriptor* coder : coder_registry()) words += std::string(coder->name) + "|";
    return words + "all";
}();

// Has to stay between technique_words and rd_subcommand: it is built from the one and used by the
// other, and initialisation follows the order of definition.
const std::string synopsis = "rd --technique " + technique_words +
                             " [--table NAME|fit] [--images DIR]\n"
                             "       [--quality psnr|ssim] [-o OUT.svg|OUT.csv] IMAGE.TOV";

// The order carries meaning. --output has no reader and is listed so that the word sorter knows it
// takes a value. For "-o a.csv X.TOV" the files start as three words, take_outputs leaves one, and
// only then does count_files see them. The last check needs the technique, the table, the images
// and the file name already in place.
const CommandLine<RdLine> rd_line{"rd", &RdLine::files, {
    option<RdLine>("output", OptionKind::value, nullptr),  // read by take_outputs
    check_line<RdLine>(take_outputs),
    count_files<RdLine>(1, 1, "expected one IMAGE.TOV"),
    option<RdLine>("technique", OptionKind::value, read_technique, "--technique is needed"),
    text_option("table", &RdLine::table),
    text_option("images", &RdLine::images),
    choice_option("quality", &RdLine::quality, qualities),
    check_line<RdLine>(check_technique_options),
}};

// VQ's other training set: the test images beside IMAGE.TOV or in --images DIR.
Result<std::vector<TovImage>> vq_training_images(const RdLine& line) {
    const std::string& image_path = line.files[0];
    const std::string directory =
        line.images.empty() ? std::filesystem::path(image_path).parent_path().string() : line.images;
    // The image being coded goes along with the directory, so that it can be left out of its own
    // training set.
    auto images = read_training_images(other_test_images(image_path, directory));
    if (!images)
        return Failure{"a test image to train on: " + images.error() + " (--images DIR says where the test images are)"};
    return images;
}

Result<RdCurveSet> curves_of(const RdLine& line, const TovImage& image) {
    // The picture goes by its file's base name: "images/lena200.TOV" becomes "lena200".
    const NamedPicture in{image.view(), std::filesystem::path(line.files[0]).stem().string()};
    RdOptions options;
    options.dpcm_table_row = line.table_row;
    // An absent --table compares unequal to "fit", so this is false without the option.
    options.dpcm_fit = line.table == "fit";
    // The comparison of all gets no training images; those are read only for a single technique
    // that trains on them.
    if (!line.technique) return rd_best_curves(in, options);
    std::vector<TovImage> training;
    // Read only where needed, so a missing test image cannot stop the sweep of another technique.
    if (line.technique->sweep_trains_on_test_images) training = TRY(vq_training_images(line));
    // The options receive views of these pictures, so the loop takes them by reference and
    // training has to outlive the rd_curves call.
    for (const TovImage& other : training)
        options.vq_training.push_back(other.view());
    return rd_curves(*line.technique, in, options);
}

// Returns 0 once everything is written, or what report_failure gives at the first step that fails.
int run_rd(const RdLine& line) {
    const std::string& image_path = line.files[0];
    // Includes the .csv that follows from an .svg name, which the user never typed: "-o X.svg"
    // must not overwrite an input called X.csv. Either path may be empty.
    const std::vector<std::string> outputs = {line.outputs.csv, line.outputs.svg};
    if (auto apart = outputs_apart_from_inputs(std::span(&image_path, 1), outputs); !apart)
        return report_failure("rd", apart.error());
    auto image = load_tov_image(image_path);
    if (!image) return report_failure("rd", image.error());
    const Result<RdCurveSet> coded = curves_of(line, *image);
    if (!coded) return report_failure("rd", coded.error());

    // The same text serves standard output and the file. It does not depend on --quality, which
    // only chooses the plot's axis.
    const std::string csv = rd_csv(*coded);
    // No output was named, so there is no plot either.
    if (line.outputs.csv.empty()) {
        std::fputs(csv.c_str(), stdout);
        return 0;
    }
    // The table is written before the plot, so a plot that cannot be written leaves the finished
    // table in place.
    if (auto written = write_text_file(line.outputs.csv, csv); !written) return report_failure("rd", written.error());
    if (!line.outputs.svg.empty()) {
        if (auto written = write_text_file(line.outputs.svg, plot_svg(rd_plot(*coded, line.quality))); !written)
            return report_failure("rd", written.error());
        std::printf("Wrote %s and %s\n", line.outputs.svg.c_str(), line.outputs.csv.c_str());
    } else {
        std::printf("Wrote %s\n", line.outputs.csv.c_str());
    }
    return 0;
}

}  // namespace

// options() is a span into rd_line, which is defined above and so is already filled when this is
// initialised; it lives until the program ends.
const Subcommand rd_subcommand{
    "rd",
    synopsis,
    "code an image over a coder's parameter range; plot PSNR or SSIM against bits per pixel",
    "--technique T  pcm: 1..7 bits, without dither and with a dither of 1 step;\n"
    "               dpcm: models 0..3, each at 1..6 bits (2^b levels);\n"
    "               subsample: factors 2, 4, 8, 16, 32, without a prefilter and\n"
    "               with the 21-tap Hamming one;\n"
    "               dct: blocks of 4 x 4, 8 x 8 and 16 x 16, all coefficients\n"
    "               kept, each at the steps 1, 2, 4 .. 128;\n"
    "               jpeg: qualities 5, 10 .. 100, with the standard Huffman\n"
    "               tables and with optimised ones;\n"
    "               subband: the 5/3 and the 9/7 filter banks at 5 levels,\n"
    "               nothing zeroed, each at the steps 1, 2, 4 .. 64, with steps\n"
    "               weighted by the band gains and with one step for every band;\n"
    "               vq: 2 x 2 and 4 x 4 blocks, each with codebooks trained on\n"
    "               the image (its rate counting the codebook, and beside it the\n"
    "               indices alone) and on the other four test images, b = 1 .. 10;\n"
    "               all: the best curve of each on one plot: PCM without dither;\n"
    "               the DPCM model with the highest PSNR summed over b = 1 .. 6\n"
    "               (all four are coded, the first wins a tie); subsampling\n"
    "               with the prefilter; the DCT in 8 x 8 blocks; JPEG with\n"
    "               optimised tables; the 9/7 filter bank with weighted steps at\n"
    "               3 or 5 levels and VQ trained on the image (its codebook\n"
    "               counted) in 2 x 2 or 4 x 4 blocks, whichever has the higher\n"
    "               mean PSNR over the rates both cover. Its rates are each\n"
    "               technique's own, on a log2 axis; a lossless point would sit\n"
    "               on the top edge, labelled. Any picture: DPCM's predictor is\n"
    "               fitted where no table row names it. CSV columns: technique,\n"
    "               setting, parameter (its name), value, then as below\n"
    "--table N|fit  dpcm and all: whose coefficients to use, as in 'tovtool dpcm';\n"
    "               fit: fitted to the image (default: the row the image's base\n"
    "               name names, or fitted when it names none, as the demos do)\n"
    "--images DIR   vq only: the directory of the five test images camm200,\n"
    "               zone200, lena200, clown200 and baboon (.TOV); default: the\n"
    "               one IMAGE.TOV lies in. The other four are those whose base\n"
    "               name is not IMAGE's, in that order; an image that is none\n"
    "               of the five trains on all five. A test image missing there\n"
    "               is an error that names it\n"
    "--quality Q    psnr (default) or ssim: what the plot draws up its axis; the\n"
    "               table holds both\n"
    "-o F, --output F  X.svg: the plot, and the table in X.csv beside it;\n"
    "               X.csv: the table alone. Without it the table goes to standard output.\n"
    "No channel errors; every coding starts as a fresh 'tovtool pcm' or 'dpcm' does,\n"
    "so the results are the same on every run. Every rate says what it counts\n"
    "(rate_counts, and in the legend): fixed, code words of one length (b for PCM;\n"
    "8 / c^2 for subsampling by c, one 8-bit sample per c x c block; blocks times b\n"
    "per pixel for VQ, with 2^b k^2 bytes of codebook more when it is trained on\n"
    "the image); entropy, the empirical entropy of the quantiser indices, the rate\n"
    "an ideal entropy coder would reach (DPCM; the DCT's kept coefficients, as\n"
    "'tovtool dct' prints; each subband's samples times the entropy of its indices,\n"
    "as 'tovtool subband' prints); file, a real file's bits, headers included\n"
    "(JPEG, as 'tovtool jpeg' prints). 5/3 with one step at step 1 is lossless: PSNR\n"
    "inf, not drawn. VQ trains 40 codebooks (up to 1024 codewords): it takes a while.\n"
    "CSV columns: setting, bits (or factor, step, quality), bits_per_pixel,\n"
    "rate_counts, mse, psnr_db ('inf' for a result equal to the image) and ssim (six\n"
    "decimals; empty for a picture narrower or lower than 11 pixels).",
    rd_line.options(),
    read_then_run<rd_line, run_rd>,
};
