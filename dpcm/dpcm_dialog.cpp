/*
 * Builds the control table of a still-image demo dialog and keeps dependent controls in step with
 * the chosen parameters. The table goes to the StillDemoDialog constructor; follow() then reads
 * the bit rate, relabels the two level buttons and decides whether fitting is forced. Forcing goes
 * through set_always_fit(), which saves the user's check box state before overriding it.
 */
#include "dpcm_dialog.h"

#include "dpcm_coder.h"
#include "help_topics.h"
#include "model_pictures.h"

namespace {

using namespace dpcm_ids;

std::vector<StillControl> dpcm_controls() {
    // The picture controls below refer to these faces by name, so the faces are registered before
    // the table that names them is handed on.
    register_model_pictures();
    std::vector<StillControl> controls = {
        {{-1, ControlKind::shaded_frame, "", 15, 65, 165, 40}},
        {{-1, ControlKind::text_centred, "", 20, 72, 35, 16}, "model", ParameterPart::title},
    };
    for (int m = 0; m < 4; ++m)
        controls.push_back(
            {{model_picture_id + m, ControlKind::picture, "", 57 + 31 * m, 70, 20, 20, style_none, model_picture(m)}});
    // Each button is centred under its picture: for m = 1 the picture spans 88 to 108 and the
    // button 93 to 103, both centred on 98.
    for (int m = 0; m < 4; ++m)
        controls.push_back({{model_button(m), ControlKind::radio_button, "", 62 + 31 * m, 93, 10, 10}, "model",
                            ParameterPart::control});
    const StillControl rest[] = {
        {{fit_box, ControlKind::check_box, "", 20, 110, 120, 10}, "fit", ParameterPart::control},
        {{-1, ControlKind::shaded_frame, "", 15, 125, 165, 40}},
        {{-1, ControlKind::text_right, "", 20, 141, 25, 10}, "bits", ParameterPart::title},
        {{bit_rate_bar, ControlKind::scroll_bar, "", 50, 140, 60, 10}, "bits", ParameterPart::control},
        {{bit_rate_text, ControlKind::text_centred, "", 115, 140, 20, 10, style_border}, "bits", ParameterPart::value},
        {{-1, ControlKind::shade_line, "", 142, 125, 2, 40}},
        {{-1, ControlKind::text_left, "", 150, 130, 25, 8}, "odd", ParameterPart::title},
        {{fewer_levels, ControlKind::radio_button, "", 150, 140, 25, 10, style_group}, "odd", ParameterPart::control},
        {{full_levels, ControlKind::radio_button, "", 150, 150, 25, 10}, "odd", ParameterPart::control},
        {{-1, ControlKind::shaded_frame, "", 15, 185, 165, 40}},
        {{errors_box, ControlKind::check_box, "", 20, 190, 75, 10}, "channel-errors", ParameterPart::control},
        {{-1, ControlKind::text_right, "", 20, 211, 55, 10}, "errors", ParameterPart::title},
        {{error_bar, ControlKind::scroll_bar, "", 80, 210, 60, 10}, "errors", ParameterPart::control},
        {{error_text, ControlKind::text_centred, "", 145, 210, 26, 10, style_border}, "errors", ParameterPart::value},
    };
    controls.insert(controls.end(), std::begin(rest), std::end(rest));
    return controls;
}

}  // namespace

DpcmDialog::DpcmDialog(DirConfig config)
    : StillDemoDialog(std::move(config), {dpcm_coder, help_dpcm, dpcm_controls()}) {}

void DpcmDialog::set_always_fit(Dialog& dialog, bool always) {
    // A repeated call with true must stop here, because the box is already forced to 1 and saving
    // it again would lose the user's choice.
    if (always == always_fit_) return;
    // Saved before choose() below overwrites the position.
    if (always) fit_chosen_ = position("fit") != 0;
    always_fit_ = always;
    // The condition groups as (always || fit_chosen_), so on release the saved choice alone
    // decides.
    choose(dialog, "fit", always || fit_chosen_ ? 1 : 0);
    dialog.enable(fit_box, !always);
}

// The two level counts follow the bar; a quantiser of 2^1 - 1 = 1 level does
// not exist, so at one bit the full count is forced.
void DpcmDialog::follow(Dialog& dialog) {
    // At 3 bits the buttons read 7 and 8.
    const int b = int(value("bits"));
    dialog.set_text(fewer_levels, std::to_string((1u << b) - 1));
    dialog.set_text(full_levels, std::to_string(1u << b));
    dialog.enable(fewer_levels, b != 1);
    if (b == 1) choose(dialog, "odd", 1);
    set_always_fit(dialog, frame().own_picture_chosen());  // a picture of one's own has no table row
}
