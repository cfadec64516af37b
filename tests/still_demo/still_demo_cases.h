// Every still demo as its dialog tests know it, one row each: what the
// dialog shows when it opens, what each bar shows at each position, which
// check box greys which controls, some runs with the captions their viewers
// get, and what the coders make of a picture, to hold a run's results
// against. The shared behaviours run over the rows (still_demo_dialogs_test);
// what is a technique's own is tested in its folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "demo_session.h"
#include "tov_file.h"

// Values by key, as a run codes with them (StillDemoDialog::values).
using KeyValues = std::vector<std::pair<std::string_view, double>>;

struct BarCase {
    int bar, text;
    int last, start;                         // the positions at open
    std::function<std::string(int)> label;  // the value text at each position, with the other rows at start
    bool enabled = true;                     // at open
};

// A check box or radio button at open.
struct ButtonCase {
    int id;
    bool checked;
};

// A check box and the controls it enables while checked.
struct SwitchCase {
    int box;
    std::vector<int> members;
};

// A run from the dialog: what the user sets, the test image it codes, the
// caption of each viewer in order, and the values it codes with (every one
// the reference reads).
struct RunCase {
    const char* what;
    std::function<void(Dialog&)> set;
    const char* base_name;
    std::vector<std::string> captions;
    KeyValues values;
};

// What the coders make of a picture with a run's values: the result pictures
// in the viewers' order, the read-out, words the read-out says and words it
// must not say (as a reader sees it, plain_text), and the bytes of a kept file.
struct ExpectedPicture {
    std::vector<std::uint8_t> pixels;
    ImageSize size;
};
struct Expected {
    std::vector<ExpectedPicture> pictures;
    std::string readout;
    std::vector<std::string> words, absent_words;
    std::optional<std::vector<std::uint8_t>> kept_file;
};
using ValueOf = std::function<double(std::string_view key)>;
// None where a run cannot be foreseen: a channel with errors draws on the
// calendar time.
using Reference = std::optional<Expected> (*)(const TovImage& input, std::string_view base_name, const ValueOf& value);

struct StillDemoCase {
    Demo demo;
    const char* title;
    int help_topic;
    std::vector<BarCase> bars;
    std::vector<ButtonCase> buttons;
    std::vector<SwitchCase> switches;
    KeyValues start_values;
    std::vector<RunCase> runs;
    Reference reference;
    // A memory limit that the input fits and the coder's working memory does not.
    std::optional<std::size_t> no_room_for_the_coder;
};

const std::vector<StillDemoCase>& still_demo_cases();
const StillDemoCase& still_demo_case(Demo demo);

// A test image as the demos read it.
TovImage test_image(std::string_view base_name);
// The value `key` in `values`; a key they lack fails the test.
double value_in(const KeyValues& values, std::string_view key);

// What a step of the user's leaves: the texts, the bars' positions and last
// positions, the buttons' states and the values.
struct Shown {
    std::vector<std::pair<int, std::string>> texts;
    std::vector<std::tuple<int, int, int>> bars;  // bar, position, last
    std::vector<ButtonCase> buttons;
    KeyValues values;
};
void expect_shown(const DemoSession& s, const Shown& shown);

// A sequence of the user's steps, each with what it leaves.
struct Step {
    const char* what;
    std::function<void(Dialog&)> act;
    Shown shown;
};
void expect_steps(DemoSession& s, const std::vector<Step>& steps);
