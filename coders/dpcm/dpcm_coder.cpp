// DPCM as the registry lists it: the prediction model, its row of the
// tables or a fit to the picture, the quantiser's bits and levels, and the
// channel's errors.
#include "dpcm_coder.h"

#include <cstdio>
#include <optional>

#include "coded_figures.h"
#include "dpcm_code.h"
#include "dpcm_fit.h"
#include "dpcm_tables.h"
#include "rd_points.h"

namespace {

// The model's buttons show its picture, not a text.
constexpr ParameterChoice model_choices[] = {{"", 0, "", "0"}, {"", 1, "", "1"}, {"", 2, "", "2"}, {"", 3, "", "3"}};
constexpr ParameterChoice bit_choices[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}};
// 2^b - 1 levels, then 2^b: their texts follow the bits.
constexpr ParameterChoice level_choices[] = {{"99", 1}, {"99", 0}};
constexpr ParameterChoice probability_choices[] = {
    {"0.5%", 0.005}, {"0.1%", 0.001}, {"0.05%", 0.0005}, {"0.01%", 0.0001}};

constexpr CoderParameter parameters[] = {
    {.key = "model", .label = "Prediction Model:", .kind = ParameterKind::radio, .choices = model_choices,
     .start = 3, .form = ToolForm::integer, .low = 0, .high = 3},
    {.key = "fit", .label = "&Fit predictor to image", .kind = ParameterKind::check},
    {.key = "bits", .label = "&Bitrate:", .choices = bit_choices, .start = 1, .form = ToolForm::integer, .low = 1,
     .high = 6},
    {.key = "odd", .label = "Levels:", .kind = ParameterKind::radio, .choices = level_choices, .start = 1,
     .form = ToolForm::flag},
    {.key = "channel-errors", .label = "&Channel Errors", .kind = ParameterKind::check},
    {.key = "errors", .label = "&Probability:", .choices = probability_choices, .start = 1,
     .switched_by = "channel-errors", .form = ToolForm::probability},
};

double value(const ParameterValues& values, std::string_view key) { return value_of(parameters, values, key); }

Result<void> check(const ParameterValues& values) {
    if (value(values, "bits") == 1 && value(values, "odd") != 0)
        return Failure{"2^1 - 1 = 1 level is no quantiser: 2 bits or more for the odd count"};
    return {};
}

// The row of the tables a base name names.
std::optional<int> table_row_named(std::string_view name) {
    for (int k = 0; k < dpcm_image_count; ++k)
        if (dpcm_image_names[std::size_t(k)] == name) return k;
    return std::nullopt;
}

// The difference picture's; the coder asks for its own rows itself.
std::size_t working_memory(ImageSize size, const ParameterValues&, const CodingContext&) { return size.pixels(); }

// What code() says when the coder's own memory runs out.
constexpr std::string_view no_coder_memory = "not enough memory for the coder";

// The prediction row of the table that the context's name names, or the fit
// to the picture when the values ask for one or no row is named.
Result<Coded> code(GreyView picture, const ParameterValues& values, const CodingContext& context) {
    const int model = int(value(values, "model"));
    const std::optional<int> table_row = table_row_named(context.image_name);
    const bool fitted = value(values, "fit") != 0 || !table_row;
    DpcmPredictionRow row;
    if (fitted) {
        auto fit = dpcm_fit_row(picture, model);
        if (!fit) return Failure{std::string(context.input_path), fit.error()};
        row = *fit;
    } else {
        row = dpcm_table_row(*table_row, model);
    }
    const DpcmParameters chosen{int(value(values, "bits")), int(value(values, "odd")), model,
                                row.coefficients,           row.variance,             value(values, "errors")};
    RandomSource fresh;  // state 1, as in a freshly started program
    RandomSource& random = context.random ? *context.random : fresh;
    const SeedSource seed = context.seed ? *context.seed : SeedSource(calendar_seed);
    auto results = dpcm_code(picture, chosen, random, seed, DpcmIndices::wanted);
    if (!results) return Failure{std::string(no_coder_memory)};
    const CodedQuality quality = TRY(measure_quality(picture, results->decoded));
    const double rate = entropy_bits(results->indices);
    const DpcmCoefficients& c = row.coefficients;
    const std::string source = fitted ? "fitted to the image" : "table row " + std::string(context.image_name);
    Coded coded;
    coded.point = rd_point_of(chosen.bits, rate, quality);
    coded.readout = readout_text(quality, rate_figures(rate, RdRateCounts::entropy, picture.pixel_count()));
    coded.printed = printed_line("Prediction (%s, model %d): c_L %g, c_U %g, c_UL %g, c_UR %g, v %.6f",
                                 source.c_str(), model, c.left, c.up, c.up_left, c.up_right, row.variance) +
                    printed_quality(quality) +
                    printed_line("Rate: %.3f bits/pixel (entropy of the quantiser indices)", rate) +
                    printed_rate_counts(RdRateCounts::entropy, rate, picture.pixel_count());
    coded.pictures.push_back({.name = "decoded", .pixels = std::move(results->decoded)});
    coded.pictures.push_back({.name = "difference",
                              .pixels = std::move(results->difference),
                              .caption = ";~Difference~[*5]",
                              .own_caption = true});
    return coded;
}

// A fit the picture does not allow names the picture; the coder out of its
// own memory is the memory box and the processing's.
Failure demo_failure(Failure failure, std::string_view input_path, Failure memory_box) {
    if (failure.title()) return Failure{"Cannot fit a predictor to " + std::string(input_path) + ": " + failure.text()};
    if (failure.text() == no_coder_memory) return std::move(memory_box).then("Could not do the processing!");
    return failure;
}

// ";~~4~lev.;~~Pred:~3~fitted;~~Err:~0.1%"
std::string caption(const ParameterValues& values) {
    const int bits = int(value(values, "bits")), odd = int(value(values, "odd"));
    char text[96];
    std::snprintf(text, sizeof text, ";~~%d~lev.;~~Pred:~%d", (1 << bits) - odd, int(value(values, "model")));
    std::string words = text;
    if (value(values, "fit") != 0) words += "~fitted";
    const CoderParameter& errors = *parameter_named(parameters, "errors");
    if (parameter_on(parameters, values, errors))
        if (const auto position = choice_position(errors, value(values, "errors")))
            words += ";~~Err:~" + std::string(errors.choices[std::size_t(*position)].label);
    return words;
}

void frame(RdCurveSet& set, const std::string& image_name) {
    set.title = "DPCM of " + image_name + " with 2^b levels, b = 1 .. 6";
    set.x_label = "bits per pixel (entropy of the quantiser indices)";
}

// The four rows (one a model): the table's that the options or the image's
// name give, or fitted to the picture.
Result<std::vector<DpcmPredictionRow>> prediction_rows(const NamedPicture& image, const RdOptions& options) {
    std::optional<int> table = options.dpcm_table_row;
    if (table && (*table < 0 || *table >= dpcm_image_count))
        return Failure{"no row " + std::to_string(*table) + " in the DPCM tables"};
    if (!table && !options.dpcm_fit)
        for (int k = 0; k < dpcm_image_count; ++k)
            if (dpcm_image_names[std::size_t(k)] == image.name) table = k;
    std::vector<DpcmPredictionRow> rows;
    for (int model = 0; model < dpcm_model_count; ++model) {
        if (table && !options.dpcm_fit)
            rows.push_back(dpcm_table_row(*table, model));
        else
            rows.push_back(TRY(dpcm_fit_row(image.picture, model)));
    }
    return rows;
}

// Every model; the comparison codes them all too and keeps one (best_model).
Result<std::vector<RdCurvePlan>> sweep(const NamedPicture& image, const RdOptions& options) {
    const std::vector<DpcmPredictionRow> rows = TRY(prediction_rows(image, options));
    std::vector<RdCurvePlan> plans;
    for (int model = 0; model < dpcm_model_count; ++model)
        plans.push_back(rd_dpcm_plan(image.picture, rows[std::size_t(model)], model));
    return plans;
}

double summed_psnr(const RdCurve& curve) {
    double sum = 0.0;
    for (const RdPoint& point : curve.points) sum += point.psnr;
    return sum;
}

// The model with the highest PSNR summed over b = 1 .. 6, the first on a tie.
std::size_t best_model(std::span<const RdCurve> models) {
    std::size_t best = 0;
    for (std::size_t k = 1; k < models.size(); ++k)
        if (summed_psnr(models[k]) > summed_psnr(models[best])) best = k;
    return best;
}

}  // namespace

RdCurvePlan rd_dpcm_plan(GreyView image, const DpcmPredictionRow& row, int model) {
    const char* const model_names[dpcm_model_count] = {"model 0 (left)", "model 1 (+ up)", "model 2 (+ up-left)",
                                                       "model 3 (+ up-right)"};
    RdCurvePlan plan{{model_names[model], {}, &dpcm_coder, RdRateCounts::entropy}, {}};
    for (int bits = 1; bits <= 6; ++bits)
        plan.points.push_back([image, row, model, bits](RdTally&) -> Result<RdPoint> {
            const DpcmParameters parameters{bits, 0, model, row.coefficients, row.variance, 0.0};
            RandomSource random;
            const DpcmResults coded = TRY(dpcm_code(image, parameters, random, rd_fixed_seed, DpcmIndices::wanted));
            return rd_point_against(bits, entropy_bits(coded.indices), image, coded.decoded);
        });
    return plan;
}

const CoderDescriptor dpcm_coder = {
    .name = "dpcm",
    .title = "DPCM",
    .demo_title = "Differential Pulse Code Modulation (DPCM) - Demo",
    .parameters = parameters,
    .check = check,
    .working_memory = working_memory,
    .code = code,
    .demo_failure = demo_failure,
    .caption = caption,
    .sweep = sweep,
    .sweep_points = dpcm_model_count * 6,
    .best_candidates = sweep,
    .best_points = dpcm_model_count * 6,
    .best_of = best_model,
    .frame = frame,
    .sweep_reads_table_row = true,
};
