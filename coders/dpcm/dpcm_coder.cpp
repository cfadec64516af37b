// DPCM as the registry lists it: the prediction model, its row of the
// tables or a fit to the picture, the quantiser's bits and levels, and the
// channel's errors.
#include <cstdio>

#include "coder.h"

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

}  // namespace

extern const CoderDescriptor dpcm_coder = {
    .name = "dpcm",
    .title = "DPCM",
    .demo_title = "Differential Pulse Code Modulation (DPCM) - Demo",
    .technique = RdTechnique::dpcm,
    .parameters = parameters,
    .check = check,
    .caption = caption,
};
