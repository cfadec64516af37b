// Subsampling as the registry lists it: the prefilter (taps and window) and
// the factor, each switched by its check box.
#include "subsample_coder.h"

#include "coded_figures.h"
#include "error_image.h"
#include "prefilter.h"
#include "subsample.h"
#include "rd_points.h"

namespace {

// Every tap count is odd, so the filter has a centre tap with the same number of taps on each
// side: 17 gives 8 a side. An even count would have no centre sample.
constexpr ParameterChoice tap_choices[] = {{"5", 5, "5"}, {"9", 9, "9"}, {"13", 13, "13"}, {"17", 17, "17"},
                                           {"21", 21, "21"}};
// The enumerators are stored as doubles because a choice carries a number. code() reads the number
// back as an int and casts it to PrefilterWindow, so the value here must be the enumerator itself,
// not its position in the list.
constexpr ParameterChoice window_choices[] = {
    {"&Rectangular", double(PrefilterWindow::rectangular), "rect", "Rect"},
    {"&Triangular", double(PrefilterWindow::triangular), "tri", "Triang"},
    {"&Hamming", double(PrefilterWindow::hamming), "hamming", "Hamm"},
};
// These five factors are repeated by hand in rd_subsample_plan, in the title frame() writes and in
// the descriptor's point counts. A factor added here has to be added there too.
constexpr ParameterChoice factor_choices[] = {{"2", 2, "2"}, {"4", 4, "4"}, {"8", 8, "8"}, {"16", 16, "16"},
                                              {"32", 32, "32"}};

// The prefilter's caption is one fragment of two rows: ";~~PF:~[17,Rect]".
constexpr CoderParameter parameters[] = {
    {.key = "prefilter", .label = "Apply &Prefiltering", .kind = ParameterKind::check},
    {.key = "taps", .label = "&Number of Taps", .choices = tap_choices, .start = 3, .switched_by = "prefilter",
     .form = ToolForm::words, .off_word = "0", .caption = ";~~PF:~[%s"},
    {.key = "window", .label = "Window", .kind = ParameterKind::radio, .choices = window_choices,
     .switched_by = "prefilter", .off_value = double(PrefilterWindow::rectangular), .form = ToolForm::words,
     .absent = double(PrefilterWindow::rectangular), .caption = ",%s]"},
    {.key = "subsample", .label = "Apply &Subsampling", .kind = ParameterKind::check},
    {.key = "factor", .label = "&Factor", .choices = factor_choices, .switched_by = "subsample", .off_value = 1,
     .form = ToolForm::words, .absent = 1, .needed = "--factor is needed", .off_word = "1",
     .caption = ";~~SS:~[%s]"},
};

std::string caption(const ParameterValues& values) { return table_caption(parameters, values); }

int value(const ParameterValues& values, std::string_view key) { return int_value_of(parameters, values, key); }

// The error image's, when it is wanted.
std::size_t working_memory(ImageSize size, const ParameterValues&, const CodingContext& context) {
    // One byte per pixel, the size of the error vector code() allocates under the same condition;
    // the two must change together.
    return context.error_image ? size.pixels() : 0;
}

Result<Coded> code(GreyView picture, const ParameterValues& values, const CodingContext& context) {
    // With subsampling switched off the table's off value is 1, and the rate below then comes to
    // the full 8 bits per pixel. Factor 4 gives 8 / 16 = 0.5.
    const int factor = value(values, "factor");
    std::vector<std::uint8_t> pixels =
        TRY(subsample_image(picture, factor, value(values, "taps"), PrefilterWindow(value(values, "window"))));
    // The quality and the error image both read the coded pixels, so both have to come before the
    // vector is moved into the pictures.
    const CodedQuality quality = TRY(measure_quality(picture, pixels));
    // Every factor-th pixel of every factor-th row is kept, at 8 bits.
    const double rate = 8.0 / double(factor * factor);
    Coded coded;
    coded.point = rd_point_of(factor, rate, quality);
    coded.readout = readout_text(quality, rate_figures(rate, RdRateCounts::fixed, picture.pixel_count()));
    coded.printed = printed_quality(quality) +
                    printed_line("Rate: %.4f bits/pixel (one 8-bit sample per %d x %d block)", rate, factor, factor) +
                    printed_rate_counts(RdRateCounts::fixed, rate, picture.pixel_count());
    std::vector<std::uint8_t> error;
    if (context.error_image) {
        error.resize(picture.pixel_count());
        write_error_image(picture.pixels, pixels, error);
    }
    // This move empties the pixels for the rest of the function; the coded picture goes in first
    // and the error image, if wanted, second.
    coded.pictures.push_back({.name = "coded", .pixels = std::move(pixels)});
    if (context.error_image)
        coded.pictures.push_back(
            {.name = "error", .pixels = std::move(error), .caption = error_image_caption, .own_caption = true});
    return coded;
}

void frame(RdCurveSet& set, const std::string& image_name) {
    set.title = "Subsampling of " + image_name + " by c = 2, 4, 8, 16, 32";
    set.x_label = "bits per pixel, 8 / c^2 for one 8-bit sample per c x c block (log2 scale)";
    // Doubling c divides the rate by 4 (2, 0.5, 0.125, 0.03125, 0.0078125), so on a log2 axis the
    // five points lie evenly, two units apart.
    set.x_log2 = true;
    set.parameter_name = "factor";
}

// Without a prefilter and with the 21-tap Hamming one; the comparison takes the second.
Result<std::vector<RdCurvePlan>> sweep(const NamedPicture& image, const RdOptions&) {
    std::vector<RdCurvePlan> plans;
    // Two curves of five factors each make the ten points the descriptor announces as
    // sweep_points.
    for (int taps : {0, 21}) plans.push_back(rd_subsample_plan(image.picture, taps));
    return plans;
}

Result<std::vector<RdCurvePlan>> best_candidates(const NamedPicture& image, const RdOptions&) {
    std::vector<RdCurvePlan> plans;
    // One curve of five factors, matching best_points in the descriptor.
    plans.push_back(rd_subsample_plan(image.picture, 21));
    return plans;
}

}  // namespace

// Nothing is coded here: the plan holds one closure per factor, and each filters and measures the
// picture when it is called. The closures keep the view and not the pixels, so the picture must
// outlive the plan.
RdCurvePlan rd_subsample_plan(GreyView image, int taps) {
    RdCurvePlan plan{{taps == 0 ? "no prefilter" : std::to_string(taps) + "-tap Hamming prefilter", {},
                      &subsample_coder, RdRateCounts::fixed},
                     {}};
    for (int factor : {2, 4, 8, 16, 32})
        plan.points.push_back([image, taps, factor](RdTally&) -> Result<RdPoint> {
            // The Hamming window is passed for 0 taps as well, where the curve is labelled as
            // having no prefilter.
            const std::vector<std::uint8_t> coded = TRY(subsample_image(image, factor, taps, PrefilterWindow::hamming));
            return rd_point_against(factor, 8.0 / double(factor * factor), image, coded);
        });
    return plan;
}

// A const object at namespace scope has internal linkage by default; the extern declaration in the
// header is what lets other sources link to this one.
const CoderDescriptor subsample_coder = {
    .name = "subsample",
    .title = "subsampling",
    .demo_title = "Subsampling - Demo",
    .parameters = parameters,
    .error_image_optional = true,
    .working_memory = working_memory,
    .code = code,
    .caption = caption,
    .sweep = sweep,
    .sweep_points = 2 * 5,
    .best_candidates = best_candidates,
    .best_points = 5,
    .frame = frame,
};
