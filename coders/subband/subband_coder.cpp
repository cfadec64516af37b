// Subband coding as the registry lists it: the filter bank, the levels, the
// quantiser step and how the bands' steps follow from it, and the finest
// levels zeroed (at most the levels chosen).
#include "subband_coder.h"

#include "coded_figures.h"
#include "rd_points.h"
#include "subband.h"

namespace {

// Each value is the enumerator as a double. subband_parameters() reads it back as an int and casts
// it, so the enumerators must stay distinct whole numbers.
constexpr ParameterChoice filter_choices[] = {
    {"&5/3 (integer)", double(SubbandFilter::integer_53), "53", "5/3"},
    {"&9/7", double(SubbandFilter::irreversible_97), "97", "9/7"},
};
// Powers of two only: the 5/3 quantiser divides by a shift and the 9/7 one multiplies by the
// reciprocal, which is exact for 8 (0.125) but not for 3. rd_subband_plan() runs through the same
// seven steps.
constexpr ParameterChoice step_choices[] = {{"1", 1, "1"},   {"2", 2, "2"},   {"4", 4, "4"}, {"8", 8, "8"},
                                            {"16", 16, "16"}, {"32", 32, "32"}, {"64", 64, "64"}};
// The check box's two states, in tovtool's order of their words.
constexpr ParameterChoice steps_choices[] = {{"", double(SubbandSteps::uniform), "uniform"},
                                             {"", double(SubbandSteps::weighted), "weighted"}};
// Uniform stands first in the table though its value is 1, so a choice's position is not its value
// here. Renumbering the enumerators stops the build instead of quietly swapping the two rules.
static_assert(int(SubbandSteps::uniform) == 1 && int(SubbandSteps::weighted) == 0);

// Z runs over 0 .. 5, of which L levels take 0 .. L.
constexpr CoderParameter parameters[] = {
    {.key = "filter", .label = "Filter", .kind = ParameterKind::radio, .choices = filter_choices, .start = 1,
     .form = ToolForm::words, .absent = double(SubbandFilter::irreversible_97),
     .needed = "--filter is needed: 53 or 97", .caption = ";~~SB:~[%s]"},
    {.key = "levels", .label = "&Levels", .start = 2, .form = ToolForm::integer, .low = 1, .high = 5, .absent = 3,
     .needed = "--levels is needed: 1..5", .caption = ";~~LEV:~[%s]"},
    {.key = "step", .label = "Quantiser &step", .choices = step_choices, .start = 3, .form = ToolForm::words,
     .absent = 8, .needed = "--step is needed: 1, 2, 4, 8, 16, 32 or 64", .caption = ";~~STEP:~[%s]"},
    {.key = "steps", .label = "Same step in every &band", .kind = ParameterKind::check, .choices = steps_choices,
     .form = ToolForm::words, .caption = ";~~UNIFORM"},
    {.key = "zero", .label = "&Zeroed finest levels", .form = ToolForm::integer, .low = 0, .high = 5,
     .caption = ";~~ZERO:~[%s]"},
};

// Turns the keyed values into the coder's own struct for check(), caption() and code(), so all
// three read a setting alike. The keys must match those in the table above.
SubbandParameters subband_parameters(const ParameterValues& values) {
    const auto value = [&](std::string_view key) { return int_value_of(parameters, values, key); };
    // The braces fill the struct by position, and levels, step and zero are all plain ints:
    // swapping two of them would still compile.
    return {SubbandFilter(value("filter")), value("levels"), value("step"), value("zero"), SubbandSteps(value("steps"))};
}

// The table bounds levels and zero separately, so levels 2 with zero 3 fits both ranges. A limit
// that ties one to the other can only be tested on the whole set, as here.
Result<void> check(const ParameterValues& values) { return check_subband_parameters(subband_parameters(values)); }

// The zeroed levels only when there are some, and the uniform steps last.
std::string caption(const ParameterValues& values) {
    // For example, 9/7 at 3 levels and step 8, weighted and with nothing zeroed, gives
    // ";~~SB:~[9/7];~~LEV:~[3];~~STEP:~[8]".
    const SubbandParameters p = subband_parameters(values);
    std::string words = std::string(";~~SB:~[") + (p.filter == SubbandFilter::integer_53 ? "5/3" : "9/7") + "]";
    words += ";~~LEV:~[" + std::to_string(p.levels) + "]";
    words += ";~~STEP:~[" + std::to_string(p.step) + "]";
    if (p.zeroed > 0) words += ";~~ZERO:~[" + std::to_string(p.zeroed) + "]";
    if (p.steps == SubbandSteps::uniform) words += ";~~UNIFORM";
    return words;
}

void frame(RdCurveSet& set, const std::string& image_name) {
    // The level count follows the constant that sweep() uses, but the steps and the two rules are
    // written out, so a change to the loops in sweep() or rd_subband_plan() must be repeated here.
    set.title = "Subband coding of " + image_name + ", " + std::to_string(rd_subband_levels) +
                " levels, steps 1, 2, 4 .. 64, weighted and one for every band";
    set.x_label = "bits per pixel (each band's samples times the entropy of its indices)";
    set.parameter_name = "step";
}

// Both banks, nothing zeroed, with weighted steps and with one step.
Result<std::vector<RdCurvePlan>> sweep(const NamedPicture& image, const RdOptions&) {
    std::vector<RdCurvePlan> plans;
    // Four curves, in the order weighted 5/3, weighted 9/7, uniform 5/3, uniform 9/7. With seven
    // steps each they make the descriptor's sweep_points.
    for (SubbandSteps steps : {SubbandSteps::weighted, SubbandSteps::uniform})
        for (SubbandFilter filter : {SubbandFilter::integer_53, SubbandFilter::irreversible_97})
            plans.push_back(rd_subband_plan(image.picture, filter, rd_subband_levels, steps));
    return plans;
}

// The 9/7 bank with weighted steps at 3 and 5 levels: the better (best_levels).
Result<std::vector<RdCurvePlan>> best_candidates(const NamedPicture& image, const RdOptions&) {
    std::vector<RdCurvePlan> plans;
    // The order matters to better_of_two(): curve 0 is the one at 3 levels, curve 1 the one at 5.
    for (int levels : {3, 5})
        plans.push_back(rd_subband_plan(image.picture, SubbandFilter::irreversible_97, levels, SubbandSteps::weighted));
    return plans;
}

// Needs both curves of best_candidates(). The 3-level curve stands unless rd_better_curve()
// prefers the 5-level one.
std::size_t better_of_two(std::span<const RdCurve> curves) { return rd_better_curve(curves[1], curves[0]) ? 1 : 0; }

// Its three pictures and the coefficients (a double or an int32 per pixel).
std::size_t working_memory(ImageSize size, const ParameterValues&, const CodingContext&) {
    // Three pictures of one byte a pixel and eight bytes for a double: 512 x 512 pixels take
    // 2,883,584 bytes. The 5/3 bank's int32 would need only 7 a pixel, so the larger case covers
    // both banks.
    return 11 * size.pixels();
}

const char* orientation_name(SubbandOrientation orientation) {
    switch (orientation) {
        case SubbandOrientation::HL: return "HL";
        case SubbandOrientation::LH: return "LH";
        case SubbandOrientation::HH: return "HH";
        // LL leaves the switch for the return below, which also gives every path a value. Without
        // a default, a compiler can still warn of an enumerator left out.
        case SubbandOrientation::LL: break;
    }
    return "LL";
}

// One row per band in the rate's order; the zeroed ones are marked.
std::string printed_bands(const std::vector<SubbandBand>& bands, int zeroed) {
    std::string lines = printed_line("Bands (in the rate's order):") +
                        printed_line("level  band  columns x rows     step  entropy (bits)  energy (%%)");
    for (const SubbandBand& band : bands) {
        // Level 1 is the finest, so zeroed 2 marks HL, LH and HH of levels 1 and 2. LL is exempt
        // whatever its level, even when every level is zeroed.
        const bool zero = band.orientation != SubbandOrientation::LL && band.level <= zeroed;
        // The widths match the heading's columns, so change the two together. energy_share is a
        // fraction: 0.25 prints as 25.0000.
        lines += printed_line("%5d  %-4s  %7d x %-4d  %7g  %14.4f  %10.4f%s", band.level,
                              orientation_name(band.orientation), band.columns, band.rows, band.step, band.entropy,
                              100.0 * band.energy_share, zero ? "  zeroed" : "");
    }
    return lines;
}

Result<Coded> code(GreyView picture, const ParameterValues& values, const CodingContext&) {
    const SubbandParameters chosen = subband_parameters(values);
    SubbandResults results = TRY(subband_code(picture, chosen));
    // Must come before the decoded picture is moved into coded.pictures below. A failure here or
    // in subband_code() returns at once, with no partial result.
    const CodedQuality quality = TRY(measure_quality(picture, results.decoded));
    const double rate = results.bits_per_pixel;
    Coded coded;
    // The step is the point's parameter, as in rd_subband_plan() and as frame() names it.
    coded.point = rd_point_of(chosen.step, rate, quality);
    coded.readout = readout_text(quality, rate_figures(rate, RdRateCounts::entropy, picture.pixel_count()));
    coded.printed =
        printed_mse(quality) + printed_quality(quality) +
        printed_line("Rate: %.4f bits/pixel (each band's samples times the entropy of its quantiser indices)", rate) +
        printed_rate_counts(RdRateCounts::entropy, rate, picture.pixel_count()) +
        printed_bands(results.band_figures, chosen.zeroed);
    coded.pictures.push_back({.name = "decoded", .pixels = std::move(results.decoded)});
    coded.pictures.push_back({.name = "bands", .pixels = std::move(results.bands), .caption = ";~~BANDS"});
    coded.pictures.push_back({.name = "error", .pixels = std::move(results.error), .caption = ";~~ERROR"});
    return coded;
}

}  // namespace

// Nothing zeroed, so that only the step sets the rate; 5/3 with one step
// for every band is lossless at step 1.
RdCurvePlan rd_subband_plan(GreyView image, SubbandFilter filter, int levels, SubbandSteps steps) {
    const std::string bank = filter == SubbandFilter::integer_53 ? "5/3 (integer)" : "9/7";
    const std::string rule = steps == SubbandSteps::weighted ? "weighted steps" : "one step";
    // Only the descriptor's address is taken, so its definition may come later. The points start
    // empty and are filled below.
    RdCurvePlan plan{{bank + " with " + rule + " at " + std::to_string(levels) + " levels", {}, &subband_coder,
                      RdRateCounts::entropy},
                     {}};
    // Doubling from 1 to 64 gives seven points; the descriptor's counts of points rely on that
    // number.
    for (int step = 1; step <= 64; step *= 2)
        plan.points.push_back([image, filter, levels, steps, step](RdTally&) -> Result<RdPoint> {
            // The closure runs after the loop has moved on, so it holds its own copy of the step
            // and the other settings; a reference would dangle.
            SubbandResults coded = TRY(subband_code(image, {filter, levels, step, 0, steps}));
            return rd_point_against(step, coded.bits_per_pixel, image, coded.decoded);
        });
    return plan;
}

// The functions above are local to this file and reached from outside through these pointers.
// sweep_points and best_points are kept by hand: curves times steps, 28 and 14.
const CoderDescriptor subband_coder = {
    .name = "subband",
    .title = "subband",
    .demo_title = "Subband Coding - Demo",
    .parameters = parameters,
    .check = check,
    .working_memory = working_memory,
    .code = code,
    .caption = caption,
    .sweep = sweep,
    .sweep_points = 4 * 7,
    .best_candidates = best_candidates,
    .best_points = 2 * 7,
    .best_of = better_of_two,
    .frame = frame,
};
