// Baseline JPEG as the registry lists it: the quality factor and the choice
// of Huffman tables.
#include "coder.h"
#include "rd_points.h"
#include "jpeg_codec.h"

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
Result<std::vector<RdCurvePlan>> sweep(const RdImage& image, const RdOptions&) {
    std::vector<RdCurvePlan> plans;
    for (bool optimised : {false, true}) plans.push_back(rd_jpeg_plan(image, optimised));
    return plans;
}

Result<std::vector<RdCurvePlan>> best_candidates(const RdImage& image, const RdOptions&) {
    std::vector<RdCurvePlan> plans;
    plans.push_back(rd_jpeg_plan(image, true));
    return plans;
}

}  // namespace

extern const CoderDescriptor jpeg_coder = {
    .name = "jpeg",
    .title = "JPEG",
    .demo_title = "JPEG - Demo",
    .technique = RdTechnique::jpeg,
    .parameters = parameters,
    .check = check,
    .caption = caption,
    .sweep = sweep,
    .sweep_points = 2 * 20,
    .best_candidates = best_candidates,
    .best_points = 20,
    .frame = frame,
};
