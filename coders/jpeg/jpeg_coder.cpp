// Baseline JPEG as the registry lists it: the quality factor and the choice
// of Huffman tables.
#include "jpeg_coder.h"

#include "coded_figures.h"
#include "jpeg_code.h"
#include "jpeg_codec.h"
#include "rd_points.h"

namespace {

constexpr ParameterChoice quality_choices[] = {
    {"5", 5},   {"10", 10}, {"15", 15}, {"20", 20}, {"25", 25}, {"30", 30}, {"35", 35},
    {"40", 40}, {"45", 45}, {"50", 50}, {"55", 55}, {"60", 60}, {"65", 65}, {"70", 70},
    {"75", 75}, {"80", 80}, {"85", 85}, {"90", 90}, {"95", 95}, {"100", 100}};

// The bar offers every fifth quality; tovtool takes any.
constexpr CoderParameter parameters[] = {
    {.key = "quality", .label = "&Quality", .choices = quality_choices, .start = 14, .form = ToolForm::integer,
     .low = 1, .high = 100, .absent = 75, .caption = ";~~JPEG:~[Q%s]"},
    {.key = "optimise", .label = "&Optimised Huffman tables", .kind = ParameterKind::check, .form = ToolForm::flag,
     .caption = ";~~OPT"},
};

JpegOptions jpeg_options(const ParameterValues& values) {
    return {int_value_of(parameters, values, "quality"), value_of(parameters, values, "optimise") != 0};
}

Result<void> check(const ParameterValues& values) { return check_jpeg_options(jpeg_options(values)); }

// The quality is any of tovtool's, not only the bar's.
std::string caption(const ParameterValues& values) {
    const JpegOptions options = jpeg_options(values);
    return ";~~JPEG:~[Q" + std::to_string(options.quality) + "]" + (options.optimised_tables ? ";~~OPT" : "");
}

void frame(RdCurveSet& set, const std::string& image_name) {
    set.title = "Baseline JPEG of " + image_name + ", qualities 5, 10 .. 100";
    set.x_label = "bits per pixel (the JFIF file's size in bits / pixels)";
    set.parameter_name = "quality";
}

// The standard tables and the optimised ones; the comparison takes the second.
Result<std::vector<RdCurvePlan>> sweep(const NamedPicture& image, const RdOptions&) {
    std::vector<RdCurvePlan> plans;
    for (bool optimised : {false, true}) plans.push_back(rd_jpeg_plan(image.picture, optimised));
    return plans;
}

Result<std::vector<RdCurvePlan>> best_candidates(const NamedPicture& image, const RdOptions&) {
    std::vector<RdCurvePlan> plans;
    plans.push_back(rd_jpeg_plan(image.picture, true));
    return plans;
}

// About three pictures: the file (near the input's size at quality 100),
// the decoded and the error image.
std::size_t working_memory(ImageSize size, const ParameterValues&, const CodingContext&) {
    return 3 * size.pixels();
}

Result<Coded> code(GreyView picture, const ParameterValues& values, const CodingContext&) {
    const JpegOptions options = jpeg_options(values);
    JpegResults results = TRY(jpeg_code(picture, options));
    const CodedQuality quality = TRY(measure_quality(picture, results.decoded));
    const double rate = results.bits_per_pixel;
    Coded coded;
    coded.point = rd_point_of(options.quality, rate, quality);
    coded.readout = readout_text(quality, file_figures(rate, results.file.size(), results.header_bytes));
    coded.printed =
        printed_line("Size: %zu bytes", results.file.size()) +
        printed_line("Headers: %zu bytes (markers and tables; the rest is the entropy-coded data)",
                     results.header_bytes) +
        printed_line("Rate: %.4f bits/pixel (the file's bits / pixels)", rate) +
        printed_rate_counts(RdRateCounts::file, rate, picture.pixel_count()) + printed_mse(quality) +
        printed_quality(quality);
    coded.pictures.push_back({.name = "decoded", .pixels = std::move(results.decoded)});
    coded.pictures.push_back({.name = "error", .pixels = std::move(results.error), .caption = ";~~ERROR"});
    coded.file = std::move(results.file);
    return coded;
}

// The dialog offers only qualities the encoder takes; what else fails it says.
Failure demo_failure(Failure failure, std::string_view, Failure) { return failure; }

}  // namespace

// The qualities of the JPEG demo's bar, 5, 10 .. 100; the rate is the JFIF
// file's size, as the demo and 'tovtool jpeg' give it.
RdCurvePlan rd_jpeg_plan(GreyView image, bool optimised) {
    RdCurvePlan plan{{optimised ? "optimised Huffman tables (K.2)" : "standard Huffman tables (K.3 and K.5)", {},
                      &jpeg_coder, RdRateCounts::file},
                     {}};
    for (int quality = 5; quality <= 100; quality += 5)
        plan.points.push_back([image, optimised, quality](RdTally&) -> Result<RdPoint> {
            JpegResults coded = TRY(jpeg_code(image, {quality, optimised}));
            return rd_point_against(quality, coded.bits_per_pixel, image, coded.decoded);
        });
    return plan;
}

const CoderDescriptor jpeg_coder = {
    .name = "jpeg",
    .title = "JPEG",
    .demo_title = "JPEG - Demo",
    .parameters = parameters,
    .check = check,
    .working_memory = working_memory,
    .code = code,
    .demo_failure = demo_failure,
    .caption = caption,
    .sweep = sweep,
    .sweep_points = 2 * 20,
    .best_candidates = best_candidates,
    .best_points = 20,
    .frame = frame,
};
