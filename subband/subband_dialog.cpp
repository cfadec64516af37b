/*
 * Describes the subband demo's controls as a table and hands it, with the coder and the help
 * topic, to the shared still-demo dialog, which does the rest. Each row ties a control to a
 * parameter by its key; frames carry no key. The keys that are not "zero" keep the base class's
 * behaviour, while "zero" gets its own range and text, since both depend on the current value of
 * "levels".
 */
#include "subband_dialog.h"

#include "help_topics.h"
#include "subband_coder.h"

namespace {

using namespace subband_ids;

// Four groups, 4 units apart: the filter bank, then the three bars, the
// step's with its box under it.
std::vector<StillControl> subband_controls() {
    // Each frame starts 4 units below the end of the one before: 55 + 24 = 79, so the next is at
    // 83. A change of one frame's height therefore moves every row after it. The box's key "steps"
    // is a parameter of its own, apart from the bar's "step".
    return {
        {{-1, ControlKind::shaded_frame, "", 15, 55, 165, 24}},
        {{-1, ControlKind::text_left, "", 20, 62, 30, 10}, "filter", ParameterPart::title},
        {{filter_53, ControlKind::radio_button, "", 55, 62, 65, 10}, "filter", ParameterPart::control},
        {{filter_97, ControlKind::radio_button, "", 125, 62, 40, 10}, "filter", ParameterPart::control},
        {{-1, ControlKind::shaded_frame, "", 15, 83, 165, 38}},
        {{-1, ControlKind::text_left, "", 20, 87, 100, 10}, "levels", ParameterPart::title},
        {{levels_bar, ControlKind::scroll_bar, "", 20, 102, 110, 10}, "levels", ParameterPart::control},
        {{levels_text, ControlKind::text_centred, "", 133, 102, 44, 10}, "levels", ParameterPart::value},
        {{-1, ControlKind::shaded_frame, "", 15, 125, 165, 50}},
        {{-1, ControlKind::text_left, "", 20, 129, 100, 10}, "step", ParameterPart::title},
        {{step_bar, ControlKind::scroll_bar, "", 20, 144, 110, 10}, "step", ParameterPart::control},
        {{step_text, ControlKind::text_centred, "", 133, 144, 44, 10}, "step", ParameterPart::value},
        {{same_step_box, ControlKind::check_box, "", 20, 159, 150, 10}, "steps", ParameterPart::control},
        {{-1, ControlKind::shaded_frame, "", 15, 179, 165, 38}},
        {{-1, ControlKind::text_left, "", 20, 183, 100, 10}, "zero", ParameterPart::title},
        {{zeroed_bar, ControlKind::scroll_bar, "", 20, 198, 110, 10}, "zero", ParameterPart::control},
        {{zeroed_text, ControlKind::text_centred, "", 133, 198, 44, 10}, "zero", ParameterPart::value},
    };
}

}  // namespace

SubbandDialog::SubbandDialog(DirConfig config)
    : StillDemoDialog(std::move(config), {subband_coder, help_subband, subband_controls()}) {}

// Reads the level count afresh on each call, so the bound follows the levels bar: 3 levels give
// positions 0 to 3.
int SubbandDialog::last_position(std::string_view key) const {
    return key == "zero" ? int(value("levels")) : StillDemoDialog::last_position(key);
}

// With 3 levels and the bar at 1 the text is "1 of 3".
std::string SubbandDialog::value_text(std::string_view key) const {
    if (key != "zero") return StillDemoDialog::value_text(key);
    return std::to_string(position("zero")) + " of " + std::to_string(int(value("levels")));
}
