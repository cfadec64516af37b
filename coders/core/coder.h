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
// value, a check box its state's); a coding's values are one per row of the
// descriptor's parameter table, in table order, and a descriptor reads them by
// key (value_of), so that a table may grow without its callers changing. A
// row that a check box switches off holds its off_value: the values are what
// the coder is to do, whoever chose them.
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
#include "random_source.h"
#include "rd_curves.h"
#include "result.h"
#include "tov_file.h"

struct RdCurvePlan;  // rd_points.h

// --- Parameters -------------------------------------------------------------------

// How the still demo shows a parameter: a bar over its choices, a radio group
// of them, or a check box.
enum class ParameterKind { bar, radio, check };

// How tovtool takes a parameter, as --KEY.
enum class ToolForm {
    none,         // not at all: the dialog's alone (a check box that switches others)
    words,        // one of the words: off_word, then the choices' words in order
    integer,      // a whole number in [low, high]
    real,         // a real in [low, high]
    probability,  // a channel's bit error probability: 0, or 0.0001..1
    flag,         // present (the value 1) or absent (0)
};

struct ParameterChoice {
    std::string_view label;  // what the bar's value text or the radio button shows
    double value = 0.0;
    std::string_view word;     // tovtool's word for it (ToolForm::words)
    std::string_view caption;  // what a caption shows of it; empty: the label
};

struct CoderParameter {
    std::string_view key;    // tovtool's option without "--", and how a descriptor finds the value
    std::string_view label;  // the dialog's text, with its mnemonic ("&Bitrate"); a group's title
    ParameterKind kind = ParameterKind::bar;
    // A bar's positions or a group's buttons, in order. A bar without
    // choices runs over the whole numbers low..high, each its own label. A
    // check box has values 1 (checked) and 0 (clear) unless it lists its two
    // states here, in tovtool's order of their words, the checked one with
    // the value 1.
    std::span<const ParameterChoice> choices;
    int start = 0;  // the choice at start; a check box: 1 checked, 0 clear
    // The check box that switches this row on (its key; empty: always on),
    // and the value the row takes while it is switched off.
    std::string_view switched_by;
    double off_value = 0.0;

    // tovtool's option.
    ToolForm form = ToolForm::none;
    double low = 0.0, high = 0.0;  // integer, real: the range taken (and a bar's without choices)
    double absent = 0.0;           // the value when the option is not given
    std::string_view needed;       // the refusal when it is not given; empty: it may be absent
    std::string_view off_word;     // words: the word of off_value, before the choices' (empty: none)

    // The words a caption adds while the row is on, a printf format of the
    // chosen choice's caption (";~~QUANT:~[%s]"); empty: none.
    std::string_view caption;
};

using ParameterValues = std::vector<double>;

// The row `key` names, or null.
const CoderParameter* parameter_named(std::span<const CoderParameter> table, std::string_view key);

// The value of the row `key` names; a key the table lacks is a programming
// error of the descriptor (it aborts).
double value_of(std::span<const CoderParameter> table, const ParameterValues& values, std::string_view key);
int int_value_of(std::span<const CoderParameter> table, const ParameterValues& values, std::string_view key);
// Sets it, for callers that build values row by row.
void set_value(std::span<const CoderParameter> table, ParameterValues& values, std::string_view key, double value);

// A row's positions (a check box: 2), the value at a position (a check box:
// its state), the position a value has (none: no choice has it) and what a
// bar's text or a caption shows of it (a check box: nothing).
int choice_count(const CoderParameter& row);
double choice_value(const CoderParameter& row, int position);
std::optional<int> choice_position(const CoderParameter& row, double value);
std::string choice_label(const CoderParameter& row, int position);
std::string choice_caption(const CoderParameter& row, int position);

// The values every parameter starts at, as a freshly started demo shows them
// (rows switched off at their off_value).
ParameterValues start_values(std::span<const CoderParameter> table);
// The values tovtool takes when no option is given: every row's `absent`.
ParameterValues absent_values(std::span<const CoderParameter> table);

// Whether a row is on: not switched, or its check box checked.
bool parameter_on(std::span<const CoderParameter> table, const ParameterValues& values, const CoderParameter& row);

// The caption words of the rows that are on and have a fragment, in table
// order, each fragment filled with the caption of the choice its value is.
std::string table_caption(std::span<const CoderParameter> table, const ParameterValues& values);

// --- A coding ---------------------------------------------------------------------

// What a coding may use beyond the picture and its values: the random source
// a demo keeps across runs (PCM's and DPCM's channel), the seed of a channel
// with errors, the picture's path and the name of its row in a table (DPCM's:
// the test image's base name), the pictures to train on (VQ's; none: the
// picture itself) and their names, whether the error image is wanted where it
// is optional, and whether a long coding is still wanted.
struct CodingContext {
    RandomSource* random = nullptr;    // none: a fresh source at state 1
    const SeedSource* seed = nullptr;  // none: the calendar time
    // A failure about the picture itself (DPCM's fit) is titled with it.
    std::string_view input_path;
    std::string_view image_name;
    std::span<const GreyView> training;
    std::span<const std::string> training_names;  // what the printed lines call them
    bool error_image = false;
    // Told a long coding's progress (VQ: the codebook size about to be
    // trained); false abandons it. None: nobody asks.
    std::function<bool(int step)> still_wanted;
};

// A result picture: its name as tovtool's outputs and the captions know it
// ("decoded", "error", "coefficients", "bands", "codebook", "difference"),
// the words the demo's caption adds for it (after the coded picture's, or in
// place of them where `own_caption`), its pixels, and its size where that is
// not the input's.
struct CodedPicture {
    std::string_view name;
    std::vector<std::uint8_t> pixels;
    std::optional<ImageSize> size;
    std::string_view caption;  // ";~~ERROR"; empty: the coded picture's caption
    bool own_caption = false;  // the caption is the label and `caption` alone
};

// A coding's results: the pictures in the order the demo shows them and
// tovtool writes them, the point the plot marks, the read-out's lines, the
// lines tovtool prints (each ending in a newline), and a file the coding made
// (JPEG's JFIF bytes; empty: none).
struct Coded {
    std::vector<CodedPicture> pictures;
    RdPoint point;
    std::string readout;
    std::string printed;
    std::vector<std::uint8_t> file;
};

// --- The descriptor ---------------------------------------------------------------

struct CoderDescriptor {
    std::string_view name;        // "pcm": tovtool's subcommand, `rd --technique`'s word
    std::string_view title;       // "PCM", as the comparison names it
    std::string_view demo_title;  // the demo dialog's title
    std::span<const CoderParameter> parameters;
    // A check box "Show &Error Image" adds the error image (CodingContext);
    // without it every picture comes always.
    bool error_image_optional = false;

    // Why these values cannot be coded (a combination the coder refuses),
    // worded for the user; success when they can.
    Result<void> (*check)(const ParameterValues& values) = nullptr;
    // The bytes the coding of a picture of this size takes besides the
    // picture and its results, for the demos' memory check.
    std::size_t (*working_memory)(ImageSize size, const ParameterValues& values,
                                  const CodingContext& context) = nullptr;
    Result<Coded> (*code)(GreyView picture, const ParameterValues& values, const CodingContext& context) = nullptr;
    // How the demo tells a failure of code() on the picture at `input_path`,
    // given its memory box; none: that box, since the dialog offers only
    // values the coder takes and a coding that fails has run out of memory.
    // tovtool tells code()'s own words.
    Failure (*demo_failure)(Failure failure, std::string_view input_path, Failure memory_box) = nullptr;
    // The words the coded picture's caption adds after the picture's label.
    std::string (*caption)(const ParameterValues& values) = nullptr;

    // The sweep: the curves of every setting in its plot, the points they
    // hold in all, and the one curve the comparison of every technique takes
    // (some of several coded, rd_best_curves).
    Result<std::vector<RdCurvePlan>> (*sweep)(const NamedPicture& image, const RdOptions& options) = nullptr;
    int sweep_points = 0;
    Result<std::vector<RdCurvePlan>> (*best_candidates)(const NamedPicture& image, const RdOptions& options) = nullptr;
    int best_points = 0;
    // Which of the candidates' curves the comparison takes.
    std::size_t (*best_of)(std::span<const RdCurve> candidates) = nullptr;
    // The plot's frame: title, rate axis, parameter's name (rd_frame).
    void (*frame)(RdCurveSet& set, const std::string& image_name) = nullptr;
    // What of RdOptions the sweep reads: the row of the tables (or the fit),
    // and the other training set (the test images rd_training_names lists).
    bool sweep_reads_table_row = false;
    bool sweep_trains_on_test_images = false;
};

// Every technique, in the plots' order.
std::span<const CoderDescriptor* const> coder_registry();
// By name ("pcm"); none for a name no technique has.
const CoderDescriptor* coder_named(std::string_view name);
