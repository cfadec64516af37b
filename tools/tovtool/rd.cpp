// tovtool rd: a coder run over its whole parameter range on one image, the
// PSNR of every result against its rate, as an SVG plot and a CSV table.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "block_dct.h"
#include "dpcm_code.h"
#include "dpcm_tables.h"
#include "image_metrics.h"
#include "jpeg_code.h"
#include "pcm_code.h"
#include "subband.h"
#include "subcommands.h"
#include "subsample.h"
#include "svg_plot.h"
#include "tool_support.h"
#include "tov_file.h"
#include "vq.h"
#include "vq_training.h"

namespace {

enum class Technique { pcm, dpcm, subsample, dct, jpeg, subband, vq };

struct RdPoint {
    int parameter = 0;  // bits, the subsampling factor, the quantiser step or the quality
    double bits_per_pixel = 0.0;
    ImageComparison quality;
};

struct RdCurve {
    std::string label;
    std::vector<RdPoint> points;
};

// The coders start from a fresh random source, as a fresh `tovtool pcm` or
// `tovtool dpcm` does, and have no channel errors, so the seed is never drawn;
// a fixed one keeps the calendar out all the same.
const SeedSource fixed_seed = [] { return std::uint16_t(0); };

std::vector<RdCurve> pcm_curves(const TovImage& image) {
    std::vector<RdCurve> curves;
    for (double dither : {0.0, 1.0}) {
        RdCurve curve{dither == 0.0 ? "no dither" : "dither of 1 quantiser step", {}};
        for (int bits = 1; bits <= 7; ++bits) {
            std::vector<std::uint8_t> coded = image.pixels;
            RandomSource random;
            pcm_code(coded, {bits, dither, 0.0}, random, fixed_seed);
            curve.points.push_back({bits, double(bits), compare_images(image.pixels, coded)});
        }
        curves.push_back(std::move(curve));
    }
    return curves;
}

Result<std::vector<RdCurve>> dpcm_curves(const TovImage& image, int table_row) {
    const char* const model_names[dpcm_model_count] = {"model 0 (left)", "model 1 (+ up)", "model 2 (+ up-left)",
                                                       "model 3 (+ up-right)"};
    std::vector<RdCurve> curves;
    std::vector<std::uint8_t> difference(image.pixels.size()), indices(image.pixels.size());
    for (int model = 0; model < dpcm_model_count; ++model) {
        RdCurve curve{model_names[model], {}};
        for (int bits = 1; bits <= 6; ++bits) {
            std::vector<std::uint8_t> decoded = image.pixels;
            const DpcmParameters parameters{bits, 0, model, dpcm_coefficients(table_row, model),
                                            dpcm_error_variance(table_row, model), 0.0};
            RandomSource random;
            if (!dpcm_code(decoded, difference, image.size.columns, image.size.rows, parameters, random, fixed_seed,
                           indices))
                return Failure{"not enough memory for the coder"};
            curve.points.push_back({bits, entropy_bits(indices), compare_images(image.pixels, decoded)});
        }
        curves.push_back(std::move(curve));
    }
    return curves;
}

std::vector<RdCurve> subsample_curves(const TovImage& image) {
    std::vector<RdCurve> curves;
    for (int taps : {0, 21}) {
        RdCurve curve{taps == 0 ? "no prefilter" : "21-tap Hamming prefilter", {}};
        for (int factor : {2, 4, 8, 16, 32}) {
            std::vector<std::uint8_t> coded = image.pixels;
            subsample_image(coded, image.size.columns, image.size.rows, factor, taps, PrefilterWindow::hamming);
            curve.points.push_back({factor, 8.0 / double(factor * factor), compare_images(image.pixels, coded)});
        }
        curves.push_back(std::move(curve));
    }
    return curves;
}

// All coefficients kept, so that only the step sets the rate.
Result<std::vector<RdCurve>> dct_curves(const TovImage& image) {
    std::vector<RdCurve> curves;
    for (int block : {4, 8, 16}) {
        RdCurve curve{std::to_string(block) + " x " + std::to_string(block) + " blocks", {}};
        for (int step = 1; step <= 128; step *= 2) {
            DctResults coded =
                TRY(dct_code(image.pixels, image.size.columns, image.size.rows, {block, block * block, step}));
            curve.points.push_back({step, coded.bits_per_pixel, compare_images(image.pixels, coded.decoded)});
        }
        curves.push_back(std::move(curve));
    }
    return curves;
}

// The qualities of the JPEG demo's bar, 5, 10 .. 100; the rate is the JFIF
// file's size, as 'tovtool jpeg' prints it.
constexpr int jpeg_quality_step = 5;

Result<std::vector<RdCurve>> jpeg_curves(const TovImage& image) {
    std::vector<RdCurve> curves;
    for (bool optimised : {false, true}) {
        RdCurve curve{optimised ? "optimised Huffman tables (K.2)" : "standard Huffman tables (K.3 and K.5)", {}};
        for (int quality = jpeg_quality_step; quality <= 100; quality += jpeg_quality_step) {
            JpegResults coded = TRY(jpeg_code(image.pixels, image.size.columns, image.size.rows, {quality, optimised}));
            curve.points.push_back({quality, coded.bits_per_pixel, compare_images(image.pixels, coded.decoded)});
        }
        curves.push_back(std::move(curve));
    }
    return curves;
}

// Both filter banks at three levels, nothing zeroed, so that only the step
// sets the rate; 5/3 at step 1 is lossless (PSNR inf, left off the plot).
constexpr int subband_rd_levels = 3;

Result<std::vector<RdCurve>> subband_curves(const TovImage& image) {
    std::vector<RdCurve> curves;
    for (SubbandFilter filter : {SubbandFilter::integer_53, SubbandFilter::irreversible_97}) {
        RdCurve curve{std::string(filter == SubbandFilter::integer_53 ? "5/3 (integer)" : "9/7") + " at " +
                          std::to_string(subband_rd_levels) + " levels",
                      {}};
        for (int step = 1; step <= 64; step *= 2) {
            SubbandResults coded = TRY(
                subband_code(image.pixels, image.size.columns, image.size.rows, {filter, subband_rd_levels, step, 0}));
            curve.points.push_back({step, coded.bits_per_pixel, compare_images(image.pixels, coded.decoded)});
        }
        curves.push_back(std::move(curve));
    }
    return curves;
}

// Both block sizes, each trained on the image itself and on the other test
// images (all five for an image that is not one of them), at b = 1 .. 10.
constexpr int vq_rd_most_bits = 10;

Result<std::vector<RdCurve>> vq_curves(const TovImage& image, const std::string& image_path,
                                       const std::string& images_directory) {
    const std::string directory =
        images_directory.empty() ? std::filesystem::path(image_path).parent_path().string() : images_directory;
    const std::vector<std::string> others = other_test_images(image_path, directory);
    auto training_images = read_training_images(others);
    if (!training_images)
        return Failure{"a test image to train on: " + training_images.error() +
                       " (--images DIR says where the test images are)"};
    const std::string others_label = others.size() == dpcm_image_count ? "all five" : "the other four";
    const VqImage view{image.pixels, image.size.columns, image.size.rows};
    std::vector<RdCurve> curves;
    for (int block : {2, 4}) {
        const std::vector<std::uint8_t> other_vectors = TRY(training_vectors(*training_images, block));
        for (bool self : {true, false}) {
            const std::string blocks = std::to_string(block) + " x " + std::to_string(block);
            RdCurve curve{blocks + " trained on " + (self ? std::string("the image") : others_label), {}};
            for (int bits = 1; bits <= vq_rd_most_bits; ++bits) {
                const std::span<const std::uint8_t> training =
                    self ? std::span<const std::uint8_t>() : std::span<const std::uint8_t>(other_vectors);
                VqResults coded = TRY(vq_code(view, training, {block, bits}));
                curve.points.push_back({bits, coded.bits_per_pixel, compare_images(image.pixels, coded.decoded)});
            }
            curves.push_back(std::move(curve));
        }
    }
    return curves;
}

const char* parameter_column(Technique technique) {
    switch (technique) {
        case Technique::subsample: return "factor";
        case Technique::dct:
        case Technique::subband: return "step";
        case Technique::jpeg: return "quality";
        case Technique::pcm:
        case Technique::dpcm:
        case Technique::vq: break;
    }
    return "bits";
}

std::string csv_text(Technique technique, const std::vector<RdCurve>& curves) {
    std::string text = std::string("setting,") + parameter_column(technique) + ",bits_per_pixel,mse,psnr_db\n";
    for (const RdCurve& curve : curves)
        for (const RdPoint& point : curve.points) {
            char psnr[32] = "inf";
            if (!std::isinf(point.quality.psnr)) std::snprintf(psnr, sizeof psnr, "%.4f", point.quality.psnr);
            char row[160];
            std::snprintf(row, sizeof row, ",%d,%.7g,%.4f,%s\n", point.parameter, point.bits_per_pixel,
                          point.quality.mse, psnr);
            text += curve.label + row;  // the labels hold no commas or quotes
        }
    return text;
}

Plot plot_of(Technique technique, const std::string& image_name, const std::vector<RdCurve>& curves) {
    Plot plot;
    plot.y = {"PSNR (dB)", AxisScale::linear};
    switch (technique) {
        case Technique::pcm:
            plot.title = "PCM of " + image_name + ": PSNR against bits per pixel";
            plot.x = {"bits per pixel (b, the bits of each code word)", AxisScale::linear};
            break;
        case Technique::dpcm:
            plot.title = "DPCM of " + image_name + " with 2^b levels, b = 1 .. 6";
            plot.x = {"bits per pixel (entropy of the quantiser indices)", AxisScale::linear};
            break;
        case Technique::subsample:
            plot.title = "Subsampling of " + image_name + " by c = 2, 4, 8, 16, 32";
            plot.x = {"bits per pixel, 8 / c^2 for one 8-bit sample per c x c block (log2 scale)", AxisScale::log2};
            break;
        case Technique::dct:
            plot.title = "Block DCT of " + image_name + ", all kept, steps 1, 2, 4 .. 128";
            plot.x = {"bits per pixel (entropy of each coefficient's quantiser indices)", AxisScale::linear};
            break;
        case Technique::jpeg:
            plot.title = "Baseline JPEG of " + image_name + ", qualities 5, 10 .. 100";
            plot.x = {"bits per pixel (the JFIF file's size in bits / pixels)", AxisScale::linear};
            break;
        case Technique::subband:
            plot.title = "Subband coding of " + image_name + ", " + std::to_string(subband_rd_levels) +
                         " levels, steps 1, 2, 4 .. 64";
            plot.x = {"bits per pixel (each band's samples times the entropy of its indices)", AxisScale::linear};
            break;
        case Technique::vq:
            plot.title = "Vector quantisation of " + image_name + ", LBG codebooks of 2^b, b = 1 .. " +
                         std::to_string(vq_rd_most_bits);
            plot.x = {"bits per pixel, b / k^2 for a b-bit index per k x k block (log2 scale)", AxisScale::log2};
            break;
    }
    for (const RdCurve& curve : curves) {
        PlotCurve drawn{curve.label, {}};
        for (const RdPoint& point : curve.points) drawn.points.push_back({point.bits_per_pixel, point.quality.psnr});
        plot.curves.push_back(std::move(drawn));
    }
    return plot;
}

Result<void> write_text_file(const std::string& path, const std::string& text) {
    return write_whole_file(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

struct Outputs {
    std::string svg;  // empty: none
    std::string csv;  // empty: standard output, when svg is empty too
};

struct RdLine {
    std::vector<std::string> files;  // IMAGE.TOV
    Outputs outputs;
    Technique technique = Technique::pcm;
    std::optional<std::string> table;
    int table_row = 0;
    std::string images;  // vq: where the test images are; empty: beside IMAGE.TOV
};

// -o is taken like --output, and before the files are counted: the word
// sorter passes single-dash words on as files.
Result<void> take_outputs(RdLine& line, const Arguments& words) {
    std::optional<std::string> output = words.value("output");
    std::vector<std::string>& positional = line.files;
    for (std::size_t i = 0; i < positional.size(); ++i) {
        if (positional[i] != "-o") continue;
        if (i + 1 == positional.size()) return Failure{"-o needs a value"};
        output = positional[i + 1];
        positional.erase(positional.begin() + std::ptrdiff_t(i), positional.begin() + std::ptrdiff_t(i + 2));
        --i;
    }
    if (!output) return {};
    const std::filesystem::path path(*output);
    if (path.extension() == ".svg")
        line.outputs = {*output, std::filesystem::path(path).replace_extension(".csv").string()};
    else if (path.extension() == ".csv")
        line.outputs = {"", *output};
    else
        return Failure{"-o must name a .svg file (written with a .csv beside it) or a .csv file, not '" + *output +
                       "'"};
    return {};
}

// DPCM's row of the coefficient table, which the other techniques have not;
// the test images' directory, which only VQ trains on.
Result<void> check_technique_options(RdLine& line, const Arguments& words) {
    if (line.technique == Technique::dpcm) {
        auto row = table_row_for(line.table, line.files[0]);
        if (!row) return Failure{row.error()};
        line.table_row = *row;
    } else if (line.table) {
        return Failure{"--table belongs to --technique dpcm"};
    }
    if (line.technique != Technique::vq && words.has("images")) return Failure{"--images belongs to --technique vq"};
    if (line.technique == Technique::vq && words.has("images") && line.images.empty())
        return Failure{"--images needs a directory"};
    return {};
}

constexpr Choice<Technique> techniques[] = {
    {"pcm", Technique::pcm}, {"dpcm", Technique::dpcm}, {"subsample", Technique::subsample}, {"dct", Technique::dct},
    {"jpeg", Technique::jpeg}, {"subband", Technique::subband}, {"vq", Technique::vq}};

const CommandLine<RdLine> rd_line{"rd", &RdLine::files, {
    option<RdLine>("output", OptionKind::value, nullptr),  // read by take_outputs
    check_line<RdLine>(take_outputs),
    count_files<RdLine>(1, 1, "expected one IMAGE.TOV"),
    choice_option("technique", &RdLine::technique, techniques, "--technique is needed"),
    text_option("table", &RdLine::table),
    text_option("images", &RdLine::images),
    check_line<RdLine>(check_technique_options),
}};

int run_rd(const RdLine& line) {
    const std::string& image_path = line.files[0];
    auto image = load_tov_image(image_path);
    if (!image) return report_failure("rd", image.error());
    Result<std::vector<RdCurve>> coded = std::vector<RdCurve>{};
    switch (line.technique) {
        case Technique::pcm: coded = pcm_curves(*image); break;
        case Technique::subsample: coded = subsample_curves(*image); break;
        case Technique::dpcm: coded = dpcm_curves(*image, line.table_row); break;
        case Technique::dct: coded = dct_curves(*image); break;
        case Technique::jpeg: coded = jpeg_curves(*image); break;
        case Technique::subband: coded = subband_curves(*image); break;
        case Technique::vq: coded = vq_curves(*image, image_path, line.images); break;
    }
    if (!coded) return report_failure("rd", coded.error());
    const std::vector<RdCurve>& curves = *coded;

    const std::string csv = csv_text(line.technique, curves);
    if (line.outputs.csv.empty()) {
        std::fputs(csv.c_str(), stdout);
        return 0;
    }
    if (auto written = write_text_file(line.outputs.csv, csv); !written) return report_failure("rd", written.error());
    if (!line.outputs.svg.empty()) {
        const std::string name = std::filesystem::path(image_path).stem().string();
        if (auto written = write_text_file(line.outputs.svg, plot_svg(plot_of(line.technique, name, curves))); !written)
            return report_failure("rd", written.error());
        std::printf("Wrote %s and %s\n", line.outputs.svg.c_str(), line.outputs.csv.c_str());
    } else {
        std::printf("Wrote %s\n", line.outputs.csv.c_str());
    }
    return 0;
}

}  // namespace

const Subcommand rd_subcommand{
    "rd",
    "rd --technique pcm|dpcm|subsample|dct|jpeg|subband|vq [--table NAME] [--images DIR] [-o OUT.svg|OUT.csv]\n"
    "       IMAGE.TOV",
    "code an image over a coder's parameter range; plot PSNR against bits per pixel",
    "--technique T  pcm: 1..7 bits, without dither and with a dither of 1 step;\n"
    "               dpcm: models 0..3, each at 1..6 bits (2^b levels);\n"
    "               subsample: factors 2, 4, 8, 16, 32, without a prefilter and\n"
    "               with the 21-tap Hamming one;\n"
    "               dct: blocks of 4 x 4, 8 x 8 and 16 x 16, all coefficients\n"
    "               kept, each at the steps 1, 2, 4 .. 128;\n"
    "               jpeg: qualities 5, 10 .. 100, with the standard Huffman\n"
    "               tables and with optimised ones;\n"
    "               subband: the 5/3 and the 9/7 filter banks at 3 levels,\n"
    "               nothing zeroed, each at the steps 1, 2, 4 .. 64;\n"
    "               vq: 2 x 2 and 4 x 4 blocks, each with codebooks trained on\n"
    "               the image and on the other four test images, at b = 1 .. 10\n"
    "--table N      dpcm only: whose coefficients to use, as in 'tovtool dpcm'\n"
    "               (default: the image's base name)\n"
    "--images DIR   vq only: the directory of the five test images camm200,\n"
    "               zone200, lena200, clown200 and baboon (.TOV); default: the\n"
    "               one IMAGE.TOV lies in. The other four are those whose base\n"
    "               name is not IMAGE's, in that order; an image that is none\n"
    "               of the five trains on all five. A test image missing there\n"
    "               is an error that names it\n"
    "-o F, --output F  X.svg: the plot, and the table in X.csv beside it;\n"
    "               X.csv: the table alone. Without it the table goes to standard output.\n"
    "No channel errors; every coding starts as a fresh 'tovtool pcm' or 'dpcm' does,\n"
    "so the results are the same on every run. Bits per pixel: b for PCM; the\n"
    "empirical entropy of the quantiser indices for DPCM; 8 / c^2 for subsampling\n"
    "by c (one 8-bit sample per c x c block), drawn on a log2 axis; for the DCT\n"
    "the entropies of the kept coefficients' indices, as 'tovtool dct' prints; for\n"
    "JPEG the file's size in bits / pixels, as 'tovtool jpeg' prints; for subband\n"
    "coding each band's samples times the entropy of its indices, per pixel, as\n"
    "'tovtool subband' prints (5/3 at step 1 is lossless: PSNR inf, not drawn);\n"
    "for VQ the blocks times b / pixels, as 'tovtool vq' prints, on a log2 axis.\n"
    "VQ trains 40 codebooks (up to 1024 codewords): it takes a while.\n"
    "CSV columns: setting, bits (or factor, step, quality), bits_per_pixel, mse, psnr_db ('inf'\n"
    "for a result equal to the image).",
    rd_line.options(),
    read_then_run<rd_line, run_rd>,
};
