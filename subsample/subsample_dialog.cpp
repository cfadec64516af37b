/*
 * Describes the subsampling demo's controls as a table and passes it, with the coder and the help
 * topic, to the shared still-demo dialog. No behaviour is overridden here: the keys in the rows
 * connect check boxes, bars and radio buttons to the parameters.
 */
#include "subsample_dialog.h"

#include "help_topics.h"
#include "prefilter.h"
#include "subsample_coder.h"

namespace {

using namespace subsample_ids;

// The radio buttons' ids double as window values, so renumbering either side alone must stop the
// build.
static_assert(rectangular == int(PrefilterWindow::rectangular) && triangular == int(PrefilterWindow::triangular) &&
              hamming == int(PrefilterWindow::hamming));

// Frames are 8 units apart: 63 + 40 = 103, the next at 111. The error image's box has no row here;
// its id is an alias of the frame's own.
std::vector<StillControl> subsample_controls() {
    return {
        {{-1, ControlKind::shaded_frame, "", 15, 63, 165, 40}},
        {{prefilter_box, ControlKind::check_box, "", 20, 68, 75, 10}, "prefilter", ParameterPart::control},
        {{-1, ControlKind::text_right, "", 20, 89, 55, 10}, "taps", ParameterPart::title},
        {{taps_bar, ControlKind::scroll_bar, "", 85, 88, 60, 10}, "taps", ParameterPart::control},
        {{taps_text, ControlKind::text_centred, "", 155, 88, 16, 10}, "taps", ParameterPart::value},
        {{-1, ControlKind::shaded_frame, "", 65, 111, 65, 50}},
        {{-1, ControlKind::text_left, "", 68, 114, 31, 8}, "window", ParameterPart::title},
        {{rectangular, ControlKind::radio_button, "", 77, 124, 50, 10}, "window", ParameterPart::control},
        {{triangular, ControlKind::radio_button, "", 77, 136, 50, 10}, "window", ParameterPart::control},
        {{hamming, ControlKind::radio_button, "", 77, 148, 50, 10}, "window", ParameterPart::control},
        {{-1, ControlKind::shaded_frame, "", 15, 169, 165, 40}},
        {{subsample_box, ControlKind::check_box, "", 20, 174, 75, 10}, "subsample", ParameterPart::control},
        {{-1, ControlKind::text_right, "", 20, 195, 55, 10}, "factor", ParameterPart::title},
        {{factor_bar, ControlKind::scroll_bar, "", 85, 194, 60, 10}, "factor", ParameterPart::control},
        {{factor_text, ControlKind::text_centred, "", 155, 194, 16, 10}, "factor", ParameterPart::value},
    };
}

}  // namespace

SubsampleDialog::SubsampleDialog(DirConfig config)
    : StillDemoDialog(std::move(config), {subsample_coder, help_subsample, subsample_controls()}) {}
