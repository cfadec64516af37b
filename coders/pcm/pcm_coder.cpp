// PCM as the registry lists it: quantisation, dither and channel errors, each
// switched by its check box.
#include "coder.h"
#include "rd_points.h"

namespace {

constexpr ParameterChoice bit_choices[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}, {"7", 7}};
constexpr ParameterChoice dither_choices[] = {{"0.75", 0.75}, {"1.0", 1.0}, {"1.5", 1.5}, {"2.0", 2.0}};
constexpr ParameterChoice probability_choices[] = {
    {"0.5%", 0.005}, {"0.1%", 0.001}, {"0.05%", 0.0005}, {"0.01%", 0.0001}};

constexpr CoderParameter parameters[] = {
    {.key = "quantise", .label = "Apply &Quantization", .kind = ParameterKind::check},
    {.key = "bits", .label = "&Bitrate", .choices = bit_choices, .start = 2, .switched_by = "quantise",
     .form = ToolForm::integer, .low = 0, .high = 7, .caption = ";~~QUANT:~[%s]"},
    {.key = "dithering", .label = "Apply &Dithering", .kind = ParameterKind::check},
    {.key = "dither", .label = "&Dither/Stepsize", .choices = dither_choices, .start = 1, .switched_by = "dithering",
     .form = ToolForm::real, .low = 0.0, .high = 16.0, .caption = ";~~DITH:~[%s]"},
    {.key = "channel-errors", .label = "&Channel Errors", .kind = ParameterKind::check},
    {.key = "errors", .label = "&Probability", .choices = probability_choices, .start = 1,
     .switched_by = "channel-errors", .form = ToolForm::probability, .caption = ";~~ERR:~[%s]"},
};

std::string caption(const ParameterValues& values) { return table_caption(parameters, values); }

void frame(RdCurveSet& set, const std::string& image_name) {
    set.title = "PCM of " + image_name + ": PSNR against bits per pixel";
    set.x_label = "bits per pixel (b, the bits of each code word)";
}

// Without dither and with a dither of one step; the comparison takes the first.
Result<std::vector<RdCurvePlan>> sweep(const NamedPicture& image, const RdOptions&) {
    std::vector<RdCurvePlan> plans;
    for (double dither : {0.0, 1.0}) plans.push_back(rd_pcm_plan(image.picture, dither));
    return plans;
}

Result<std::vector<RdCurvePlan>> best_candidates(const NamedPicture& image, const RdOptions&) {
    std::vector<RdCurvePlan> plans;
    plans.push_back(rd_pcm_plan(image.picture, 0.0));
    return plans;
}

}  // namespace

extern const CoderDescriptor pcm_coder = {
    .name = "pcm",
    .title = "PCM",
    .demo_title = "Pulse Code Modulation (PCM) - Demo",
    .technique = RdTechnique::pcm,
    .parameters = parameters,
    .error_image_optional = true,
    .caption = caption,
    .sweep = sweep,
    .sweep_points = 2 * 7,
    .best_candidates = best_candidates,
    .best_points = 7,
    .frame = frame,
};
