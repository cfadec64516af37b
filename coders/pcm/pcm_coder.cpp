// PCM as the registry lists it: quantisation, dither and channel errors, each
// switched by its check box.
#include "pcm_coder.h"

#include "coded_figures.h"
#include "error_image.h"
#include "pcm_code.h"
#include "rd_points.h"

namespace {

// The list stops at 7 because an unquantised picture already counts as 8 bits a pixel in code().
constexpr ParameterChoice bit_choices[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}, {"7", 7}};
constexpr ParameterChoice dither_choices[] = {{"0.75", 0.75}, {"1.0", 1.0}, {"1.5", 1.5}, {"2.0", 2.0}};
// The text shows a percentage and the number is the fraction: 0.1% is held as 0.001.
constexpr ParameterChoice probability_choices[] = {
    {"0.5%", 0.005}, {"0.1%", 0.001}, {"0.05%", 0.0005}, {"0.01%", 0.0001}};

// A value names its check box by that box's key in switched_by, and code() looks its values up by
// key, so a renamed key has to change in each place. The range of bits starts at 0, below the
// smallest choice, because code() takes 0 as not quantised.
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

double value(const ParameterValues& values, std::string_view key) { return value_of(parameters, values, key); }

// The error image's, when it is wanted: a run that cannot have it leaves the
// random source as it was.
std::size_t working_memory(ImageSize size, const ParameterValues&, const CodingContext& context) {
    // One byte for each pixel, the size code() gives the error image.
    return context.error_image ? size.pixels() : 0;
}

Result<Coded> code(GreyView picture, const ParameterValues& values, const CodingContext& context) {
    const PcmParameters chosen{int(value(values, "bits")), value(values, "dither"), value(values, "errors")};
    RandomSource fresh;  // state 1, as in a freshly started program
    // A caller's generator is used by reference, so its state carries on from one coding to the
    // next. Without one, each call starts again from the same state.
    RandomSource& random = context.random ? *context.random : fresh;
    const SeedSource seed = context.seed ? *context.seed : SeedSource(calendar_seed);
    std::vector<std::uint8_t> pixels = TRY(pcm_code(picture, chosen, random, seed));
    const CodedQuality quality = TRY(measure_quality(picture, pixels));
    // Each pixel is sent as its b-bit code (8 bits when it is not quantised).
    const int bits = chosen.bits > 0 ? chosen.bits : 8;
    Coded coded;
    // With fixed-length codes the rate is the code length itself: 3 bits give 3.0 bits per pixel.
    // An unquantised picture is entered as 8 for both figures, not as 0.
    coded.point = rd_point_of(bits, double(bits), quality);
    coded.readout = readout_text(quality, rate_figures(bits, RdRateCounts::fixed, picture.pixel_count()));
    coded.printed = printed_quality(quality);
    std::vector<std::uint8_t> error;
    // The error image has to be made while pixels still holds the coded picture, since the move
    // into coded.pictures below gives its contents away.
    if (context.error_image) {
        error.resize(picture.pixel_count());
        write_error_image(picture.pixels, pixels, error);
    }
    coded.pictures.push_back({.name = "coded", .pixels = std::move(pixels)});
    if (context.error_image)
        coded.pictures.push_back(
            {.name = "error", .pixels = std::move(error), .caption = error_image_caption, .own_caption = true});
    return coded;
}

// rd_frame() sets parameter_name to "bits" before it calls this, which suits PCM, so it is left
// alone here.
void frame(RdCurveSet& set, const std::string& image_name) {
    set.title = "PCM of " + image_name + ": PSNR against bits per pixel";
    set.x_label = "bits per pixel (b, the bits of each code word)";
}

// Without dither and with a dither of one step; the comparison takes the first.
Result<std::vector<RdCurvePlan>> sweep(const NamedPicture& image, const RdOptions&) {
    std::vector<RdCurvePlan> plans;
    // Two plans of 7 points each must agree with the descriptor's sweep_points, the total the
    // progress callback is told.
    for (double dither : {0.0, 1.0}) plans.push_back(rd_pcm_plan(image.picture, dither));
    return plans;
}

// With a single candidate there is nothing to choose: the descriptor sets no best_of, and
// rd_best_curves() then takes index 0.
Result<std::vector<RdCurvePlan>> best_candidates(const NamedPicture& image, const RdOptions&) {
    std::vector<RdCurvePlan> plans;
    plans.push_back(rd_pcm_plan(image.picture, 0.0));
    return plans;
}

}  // namespace

RdCurvePlan rd_pcm_plan(GreyView image, double dither) {
    RdCurvePlan plan{{dither == 0.0 ? "no dither" : "dither of 1 quantiser step", {}, &pcm_coder,
                      RdRateCounts::fixed},
                     {}};
    // The jobs run after this function has returned, so each captures its own copy of bits and
    // dither; references would dangle.
    for (int bits = 1; bits <= 7; ++bits)
        plan.points.push_back([image, dither, bits](RdTally&) -> Result<RdPoint> {
            // A generator for each job keeps its result independent of the thread it runs on and
            // of the order the points are taken in.
            RandomSource random;
            const std::vector<std::uint8_t> coded = TRY(pcm_code(image, {bits, dither, 0.0}, random, rd_fixed_seed));
            return rd_point_against(bits, double(bits), image, coded);
        });
    return plan;
}

// The extern declaration in the header gives this const object external linkage and lets
// rd_pcm_plan() take its address before this definition.
const CoderDescriptor pcm_coder = {
    .name = "pcm",
    .title = "PCM",
    .demo_title = "Pulse Code Modulation (PCM) - Demo",
    .parameters = parameters,
    .error_image_optional = true,
    .working_memory = working_memory,
    .code = code,
    .caption = caption,
    .sweep = sweep,
    .sweep_points = 2 * 7,
    .best_candidates = best_candidates,
    .best_points = 7,
    .frame = frame,
};
