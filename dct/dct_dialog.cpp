/*
 * Supplies a still-image demo dialog with its parameter controls and makes the range of one bar
 * depend on another parameter. The control table goes to the StillDemoDialog constructor together
 * with the coder and the help topic. The two overrides read the current block size through value()
 * and answer for the key "keep" themselves, passing other keys on to the base class.
 */
#include "dct_dialog.h"

#include "dct_coder.h"
#include "help_topics.h"

namespace {

using namespace dct_ids;

std::vector<StillControl> dct_controls() {
    return {
        {{-1, ControlKind::shaded_frame, "", 15, 62, 165, 40}},
        {{-1, ControlKind::text_left, "", 20, 67, 60, 10}, "block", ParameterPart::title},
        {{block_4, ControlKind::radio_button, "", 25, 84, 40, 10}, "block", ParameterPart::control},
        {{block_8, ControlKind::radio_button, "", 75, 84, 40, 10}, "block", ParameterPart::control},
        {{block_16, ControlKind::radio_button, "", 125, 84, 45, 10}, "block", ParameterPart::control},
        {{-1, ControlKind::shaded_frame, "", 15, 110, 165, 45}},
        {{-1, ControlKind::text_left, "", 20, 115, 100, 10}, "keep", ParameterPart::title},
        {{keep_bar, ControlKind::scroll_bar, "", 20, 136, 110, 10}, "keep", ParameterPart::control},
        {{keep_text, ControlKind::text_centred, "", 133, 136, 44, 10}, "keep", ParameterPart::value},
        {{-1, ControlKind::shaded_frame, "", 15, 163, 165, 45}},
        {{-1, ControlKind::text_left, "", 20, 168, 100, 10}, "step", ParameterPart::title},
        {{step_bar, ControlKind::scroll_bar, "", 20, 189, 110, 10}, "step", ParameterPart::control},
        {{step_text, ControlKind::text_centred, "", 133, 189, 44, 10}, "step", ParameterPart::value},
    };
}

}  // namespace

DctDialog::DctDialog(DirConfig config)
    : StillDemoDialog(std::move(config), {dct_coder, help_dct, dct_controls()}) {}

// Bar positions start at 0, so the last one is a step below the coefficient count: block size 8
// gives 8 * 8 - 1 = 63.
int DctDialog::last_position(std::string_view key) const {
    const int n = int(value("block"));
    return key == "keep" ? n * n - 1 : StillDemoDialog::last_position(key);
}

// Adding 1 turns the zero-based position into a count, so position 9 at block size 8 reads "10 of
// 64".
std::string DctDialog::value_text(std::string_view key) const {
    if (key != "keep") return StillDemoDialog::value_text(key);
    const int n = int(value("block"));
    return std::to_string(position("keep") + 1) + " of " + std::to_string(n * n);
}
