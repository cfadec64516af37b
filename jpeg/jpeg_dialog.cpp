/*
 * Lists the controls for a quality bar and an optimise check box and hands them, with the coder
 * and the help topic, to StillDemoDialog.
 */
#include "jpeg_dialog.h"

#include "help_topics.h"
#include "jpeg_coder.h"

namespace {

using namespace jpeg_ids;

// The title, bar and value text carry the same key, "quality", which ties them to one parameter.
std::vector<StillControl> jpeg_controls() {
    return {
        {{-1, ControlKind::shaded_frame, "", 15, 62, 165, 45}},
        {{-1, ControlKind::text_left, "", 20, 67, 100, 10}, "quality", ParameterPart::title},
        {{quality_bar, ControlKind::scroll_bar, "", 20, 88, 110, 10}, "quality", ParameterPart::control},
        {{quality_text, ControlKind::text_centred, "", 133, 88, 44, 10}, "quality", ParameterPart::value},
        {{-1, ControlKind::shaded_frame, "", 15, 115, 165, 30}},
        {{optimise_box, ControlKind::check_box, "", 20, 125, 150, 10}, "optimise", ParameterPart::control},
    };
}

}  // namespace

JpegDialog::JpegDialog(DirConfig config)
    : StillDemoDialog(std::move(config), {jpeg_coder, help_jpeg, jpeg_controls()}) {}
