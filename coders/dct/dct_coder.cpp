// The block DCT as the registry lists it: the block size, the coefficients
// kept in zigzag order (at most N^2 of the chosen N) and the quantiser step.
#include "dct_coder.h"

#include "block_dct.h"
#include "coded_figures.h"
#include "rd_points.h"

namespace {

constexpr ParameterChoice block_choices[] = {
    {"&4 \u00d7 4", 4, "4", "4x4"}, {"&8 \u00d7 8", 8, "8", "8x8"}, {"1&6 \u00d7 16", 16, "16", "16x16"}};
// Only powers of two belong here: the AVX2 kernel multiplies by 1 / step instead of dividing,
// which gives the same double only because a reciprocal such as 1/16 is exact.
constexpr ParameterChoice step_choices[] = {{"1", 1, "1"},   {"2", 2, "2"},   {"4", 4, "4"},   {"8", 8, "8"},
                                            {"16", 16, "16"}, {"32", 32, "32"}, {"64", 64, "64"}, {"128", 128, "128"}};

// K runs over 1 .. 256, of which a block size takes 1 .. N^2; tovtool's
// --keep is N^2 when absent.
constexpr CoderParameter parameters[] = {
    {.key = "block", .label = "Block size", .kind = ParameterKind::radio, .choices = block_choices, .start = 1,
     .form = ToolForm::words, .absent = 8, .caption = ";~~DCT:~[%s]"},
    {.key = "keep", .label = "Coefficients &kept", .start = 63, .form = ToolForm::integer, .low = 1, .high = 256,
     .absent = 64, .caption = ";~~KEEP:~[%s]"},
    {.key = "step", .label = "Quantiser &step", .choices = step_choices, .start = 4, .form = ToolForm::words,
     .absent = 16, .caption = ";~~STEP:~[%s]"},
};

// The values fill DctParameters by position, in the order block, keep, step. All three are ints,
// so a swapped pair would still compile.
DctParameters dct_parameters(const ParameterValues& values) {
    return {int_value_of(parameters, values, "block"), int_value_of(parameters, values, "keep"),
            int_value_of(parameters, values, "step")};
}

// The limit on K depends on N, so the range 1 .. 256 of "keep" alone is not enough: block 4 with
// keep 17 lies within that range but exceeds 4 x 4 = 16.
Result<void> check(const ParameterValues& values) { return check_dct_parameters(dct_parameters(values)); }

std::string caption(const ParameterValues& values) { return table_caption(parameters, values); }

void frame(RdCurveSet& set, const std::string& image_name) {
    // "All kept" holds because rd_dct_plan asks for block x block coefficients; the "keep" value
    // chosen by the user plays no part in the curves.
    set.title = "Block DCT of " + image_name + ", all kept, steps 1, 2, 4 .. 128";
    set.x_label = "bits per pixel (entropy of each coefficient's quantiser indices)";
    set.parameter_name = "step";
}

// Every block size; the comparison takes 8 x 8.
Result<std::vector<RdCurvePlan>> sweep(const NamedPicture& image, const RdOptions&) {
    std::vector<RdCurvePlan> plans;
    // Nothing is coded here: each plan holds eight deferred points, one per step, so the three
    // sizes give 24.
    for (int block : {4, 8, 16}) plans.push_back(rd_dct_plan(image.picture, block));
    return plans;
}

Result<std::vector<RdCurvePlan>> best_candidates(const NamedPicture& image, const RdOptions&) {
    std::vector<RdCurvePlan> plans;
    plans.push_back(rd_dct_plan(image.picture, 8));
    return plans;
}

// The coder's three pictures.
std::size_t working_memory(ImageSize size, const ParameterValues&, const CodingContext&) {
    // One byte a pixel for each of the decoded, coefficient and error pictures; a 512 x 512 image
    // counts as 786432 bytes.
    return 3 * size.pixels();
}

Result<Coded> code(GreyView picture, const ParameterValues& values, const CodingContext&) {
    const DctParameters chosen = dct_parameters(values);
    DctResults results = TRY(dct_code(picture, chosen));
    // The quality is measured while results still owns the decoded pixels; they are moved into the
    // picture list further down and must not be read from results after that.
    const CodedQuality quality = TRY(measure_quality(picture, results.decoded));
    const double rate = results.bits_per_pixel;
    Coded coded;
    coded.point = rd_point_of(chosen.step, rate, quality);
    coded.readout = readout_text(quality, rate_figures(rate, RdRateCounts::entropy, picture.pixel_count()));
    coded.printed = printed_mse(quality) + printed_quality(quality) +
                    printed_line("Rate: %.3f bits/pixel (entropy of the kept coefficients' quantiser indices)", rate) +
                    printed_rate_counts(RdRateCounts::entropy, rate, picture.pixel_count());
    coded.pictures.push_back({.name = "decoded", .pixels = std::move(results.decoded)});
    coded.pictures.push_back({.name = "coefficients", .pixels = std::move(results.coefficients), .caption = ";~~COEFFS"});
    coded.pictures.push_back({.name = "error", .pixels = std::move(results.error), .caption = ";~~ERROR"});
    return coded;
}

}  // namespace

// All coefficients kept, so that only the step sets the rate.
RdCurvePlan rd_dct_plan(GreyView image, int block) {
    RdCurvePlan plan{{rd_blocks_text(block) + " blocks", {}, &dct_coder, RdRateCounts::entropy}, {}};
    // Doubling from 1 to 128 gives eight points. Each lambda captures step by value because it
    // runs after the loop has moved on.
    for (int step = 1; step <= 128; step *= 2)
        plan.points.push_back([image, block, step](RdTally&) -> Result<RdPoint> {
            // With K = N x N (64 at block 8) no coefficient is dropped, so the loss comes from the
            // quantiser and the final rounding to pixels.
            DctResults coded = TRY(dct_code(image, {block, block * block, step}));
            return rd_point_against(step, coded.bits_per_pixel, image, coded.decoded);
        });
    return plan;
}

// The point counts are written by hand: 3 * 8 must match the block sizes in sweep times the steps
// in rd_dct_plan, and best_points the single plan of best_candidates.
const CoderDescriptor dct_coder = {
    .name = "dct",
    .title = "DCT",
    .demo_title = "DCT Coding - Demo",
    .parameters = parameters,
    .check = check,
    .working_memory = working_memory,
    .code = code,
    .caption = caption,
    .sweep = sweep,
    .sweep_points = 3 * 8,
    .best_candidates = best_candidates,
    .best_points = 8,
    .frame = frame,
};
