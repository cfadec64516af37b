// One coder descriptor per technique, and the registry that lists them.
//
// A technique is described once: its parameters (what the demo's dialog shows
// and what tovtool takes), how they are checked, how much working memory a
// picture takes, the coding itself as a pure function from a grey view to the
// named result pictures and the figures, the words its captions add, and its
// rate-distortion sweep. The still demos, tovtool's coding subcommands,
// `tovtool rd`, the plot windows, the benchmarks and the tests iterate the
// registry; nothing outside a technique's folder switches on the technique.
//
// A parameter's value is a double (a bar's or a radio group's choice gives its
// value, a check box 1 or 0); a coding's values are one per row of the
// descriptor's parameter table, in table order, and a descriptor reads them by
// key (value_of), so that a table may grow without its callers changing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "grey_view.h"
#include "rd_curves.h"
#include "result.h"

class RandomSource;

// --- Parameters -------------------------------------------------------------------

// How the still demo shows a parameter: a bar over its choices, a radio group
// of them, or a check box (values 1 and 0).
enum class ParameterKind { bar, radio, check };

struct ParameterChoice {
    std::string_view label;  // what the bar's value text or the radio button shows
    double value = 0.0;
    std::string_view word;   // tovtool's word for it, where the tool takes words (empty: the number)
};

struct CoderParameter {
    std::string_view key;    // tovtool's option without "--", and how a descriptor finds the value
    std::string_view label;  // the dialog's text, with its mnemonic ("&Bitrate")
    ParameterKind kind = ParameterKind::bar;
    std::span<const ParameterChoice> choices;  // a bar's positions or a group's buttons, in order
    int start = 0;                             // the choice (a check box: 1 checked, 0 clear) at start
    // The parameter that switches this one on (a check box's key; empty:
    // always on) and the value it takes while switched off.
    std::string_view switched_by;
    double off_value = 0.0;
    // What tovtool takes where it is not a choice of words: [low, high],
    // whole numbers or not, and its value when the option is absent.
    double low = 0.0, high = 0.0;
    bool integer = true;
    double absent = 0.0;
    // The words a caption adds while the parameter is on, a printf format
    // of the choice's label (";~~QUANT:~[%s]"); empty: none.
    std::string_view caption;
};

using ParameterValues = std::vector<double>;

// The value of the row `key` names; a key the table lacks is a programming
// error of the descriptor (it aborts in a debug build, gives 0 otherwise).
double value_of(std::span<const CoderParameter> table, const ParameterValues& values, std::string_view key);

// The values every parameter starts at, as a freshly started demo shows them.
ParameterValues start_values(std::span<const CoderParameter> table);

// --- A coding ---------------------------------------------------------------------

// What a coding may use beyond the picture and its values: the random source
// a demo keeps across runs (PCM's and DPCM's channel), the seed of a channel
// with errors, the picture's base name (DPCM's table row), a training set, and
// whether the error image is wanted.
struct CodingContext {
    RandomSource* random = nullptr;  // none: a fresh source at state 1
    const SeedSource* seed = nullptr;
    std::string_view image_name;
    bool error_image = false;
    std::function<bool(int done)> still_wanted;  // a long coding asks; false cancels it
};

// A result picture: its name as captions and tovtool's outputs know it
// ("coded", "error", "coefficients", "bands", "codebook" ...), its pixels, and
// its size where that is not the input's.
struct CodedPicture {
    std::string_view name;
    std::vector<std::uint8_t> pixels;
    std::optional<ImageSize> size;
};

// A coding's results: the pictures in the order the demo shows them, the
// point the plot marks, the read-out's three lines and the lines tovtool
// prints, which are the technique's own.
struct Coded {
    std::vector<CodedPicture> pictures;
    RdPoint point;
    std::string readout;
    std::vector<std::string> printed;
};

// --- The descriptor ---------------------------------------------------------------

struct CoderDescriptor {
    std::string_view name;     // "pcm": tovtool's subcommand, the help topic's and screenshots' names
    std::string_view title;    // "PCM", as legends and the comparison name it
    RdTechnique technique;     // its place in the plots' order
    std::span<const CoderParameter> parameters;

    // Why these values cannot be coded (a combination the coder refuses),
    // worded for the user; success when they can.
    Result<void> (*check)(const ParameterValues& values) = nullptr;
    // The bytes the coding of a picture of this size takes besides the
    // picture and its results, for the demos' memory check.
    std::size_t (*working_memory)(ImageSize size, const ParameterValues& values) = nullptr;
    Result<Coded> (*code)(GreyView picture, const ParameterValues& values, const CodingContext& context) = nullptr;
    // The words the result's caption adds after the picture's label.
    std::string (*caption)(const ParameterValues& values) = nullptr;

    // The sweep: the plot's frame and the curves of every setting, and the
    // one curve the comparison of every technique takes.
    std::function<Result<std::vector<RdCurvePlan>>(const NamedPicture& image, const RdOptions& options)> sweep;
    std::function<Result<RdCurvePlan>(const NamedPicture& image, const RdOptions& options)> best;
};

// Every technique, in RdTechnique's order.
std::span<const CoderDescriptor* const> coder_registry();
const CoderDescriptor& coder_of(RdTechnique technique);
// By name ("pcm"); none for a name no technique has.
const CoderDescriptor* coder_named(std::string_view name);
