/*
 * Lays out the three parameter groups as a table of controls and hands it, with the coder and the
 * help topic, to StillDemoDialog, which the dialog is built on.
 */
#include "pcm_dialog.h"

#include "help_topics.h"
#include "pcm_coder.h"

namespace {

using namespace pcm_ids;

// Three groups, 53 units apart: a frame, the check box, the bar's title, the
// bar and its value.
std::vector<StillControl> pcm_controls() {
    // What differs between the groups: the keys that tie controls to parameters, and the control
    // ids. Positions are computed from the group's index.
    struct Group {
        std::string_view box_key, bar_key;
        int box, bar, text;
    };
    const Group groups[] = {{"quantise", "bits", quantisation_box, bit_rate_bar, bit_rate_text},
                            {"dithering", "dither", dithering_box, dither_bar, dither_text},
                            {"channel-errors", "errors", errors_box, probability_bar, probability_text}};
    std::vector<StillControl> controls;
    for (int g = 0; g < 3; ++g) {
        // The groups start at y = 62, 115 and 168; with frames 40 high, 13 units stay free between
        // them.
        const int y = 62 + 53 * g;
        const Group& group = groups[g];
        // Frame and title get -1, having no id in pcm_ids.
        controls.push_back({{-1, ControlKind::shaded_frame, "", 15, y, 165, 40}});
        controls.push_back({{group.box, ControlKind::check_box, "", 20, y + 5, 75, 10}, group.box_key, ParameterPart::control});
        controls.push_back({{-1, ControlKind::text_right, "", 20, y + 26, 55, 10}, group.bar_key, ParameterPart::title});
        controls.push_back({{group.bar, ControlKind::scroll_bar, "", 80, y + 25, 60, 10}, group.bar_key, ParameterPart::control});
        controls.push_back({{group.text, ControlKind::text_centred, "", 145, y + 25, 26, 10}, group.bar_key, ParameterPart::value});
    }
    return controls;
}

}  // namespace

PcmDialog::PcmDialog(DirConfig config)
    : StillDemoDialog(std::move(config), {pcm_coder, help_pcm, pcm_controls()}) {}
