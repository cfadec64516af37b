#include "dpcm_dialog.h"

#include "model_pictures.h"
#include "result_launch.h"
#include "still_demo_run.h"
#include "wait_cursor.h"

namespace {

using namespace dpcm_ids;

constexpr const char* error_texts[4] = {"0.5%", "0.1%", "0.05%", "0.01%"};
constexpr double error_probabilities[4] = {0.005, 0.001, 0.0005, 0.0001};

int bits_at(int position) { return position + 1; }

std::vector<ControlSpec> dpcm_controls() {
    register_model_pictures();
    std::vector<ControlSpec> controls = {
        {-1, ControlKind::shaded_frame, "", 15, 65, 165, 40},
        {-1, ControlKind::text_centred, "Prediction Model:", 20, 72, 35, 16},
    };
    for (int m = 0; m < 4; ++m)
        controls.push_back({model_picture_id + m, ControlKind::picture, "", 57 + 31 * m, 70, 20, 20, style_none,
                            model_picture(m)});
    for (int m = 0; m < 4; ++m)
        controls.push_back({model_button(m), ControlKind::radio_button, "", 62 + 31 * m, 93, 10, 10});
    const std::vector<ControlSpec> rest = {
        {fit_box, ControlKind::check_box, "&Fit predictor to image", 20, 110, 120, 10},
        {-1, ControlKind::shaded_frame, "", 15, 125, 165, 40},
        {-1, ControlKind::text_right, "&Bitrate:", 20, 141, 25, 10},
        {bit_rate_bar, ControlKind::scroll_bar, "", 50, 140, 60, 10},
        {bit_rate_text, ControlKind::text_centred, "", 115, 140, 20, 10, style_border},
        {-1, ControlKind::shade_line, "", 142, 125, 2, 40},
        {-1, ControlKind::text_left, "Levels:", 150, 130, 25, 8},
        {fewer_levels, ControlKind::radio_button, "99", 150, 140, 25, 10, style_group},
        {full_levels, ControlKind::radio_button, "99", 150, 150, 25, 10},
        {-1, ControlKind::shaded_frame, "", 15, 185, 165, 40},
        {errors_box, ControlKind::check_box, "&Channel Errors", 20, 190, 75, 10},
        {-1, ControlKind::text_right, "&Probability:", 20, 211, 55, 10},
        {error_bar, ControlKind::scroll_bar, "", 80, 210, 60, 10},
        {error_text, ControlKind::text_centred, "", 145, 210, 26, 10, style_border},
    };
    controls.insert(controls.end(), rest.begin(), rest.end());
    return controls;
}

}  // namespace

DpcmDialog::DpcmDialog(DirConfig config) : config_(std::move(config)), viewers_(config_.exec_dir) {}

DialogTemplate DpcmDialog::layout() const {
    return still_demo_template("Differential Pulse Code Modulation (DPCM) - Demo", dpcm_controls());
}

DialogProcedure DpcmDialog::procedure() {
    return [this](Dialog& dialog, const DialogEvent& event) { return handle(dialog, event); };
}

void DpcmDialog::run() { run_modal_dialog(layout(), procedure()); }

DpcmParameters DpcmDialog::parameters(const Dialog& dialog) const {
    const int image = frame_.chosen_image() - first_image_button;
    const int model = model_id_ - first_model;
    DpcmParameters p;
    p.bits = bits_at(bit_rate_position_);
    p.fewer_levels = fewer_levels_;
    p.model = model;
    if (image >= 0 && image < dpcm_image_count) {
        p.coefficients = dpcm_coefficients(image, model);
        p.variance = dpcm_error_variance(image, model);
    }
    p.error_probability = dialog.checked(errors_box) ? error_probabilities[error_position_] : 0.0;
    return p;
}

// An image the table has no row for (one of the user's own) is fitted even
// before set_always_fit() says so.
bool DpcmDialog::fits_predictor(const Dialog& dialog) const {
    const int image = frame_.chosen_image() - first_image_button;
    return always_fit_ || dialog.checked(fit_box) || image < 0 || image >= dpcm_image_count;
}

void DpcmDialog::set_always_fit(Dialog& dialog, bool always) {
    if (always == always_fit_) return;
    if (always) fit_chosen_ = dialog.checked(fit_box);
    always_fit_ = always;
    dialog.set_checked(fit_box, always || fit_chosen_);
    dialog.enable(fit_box, !always);
}

bool DpcmDialog::handle(Dialog& dialog, const DialogEvent& event) {
    switch (event.kind) {
        case EventKind::open:
            frame_.open(dialog);
            dialog.set_scroll_range(bit_rate_bar, 0, 5);
            dialog.set_scroll_position(bit_rate_bar, bit_rate_position_);
            bit_rate_moved(dialog);
            dialog.check_radio(fewer_levels, full_levels, full_levels);
            dialog.send_command(full_levels);
            dialog.check_radio(first_model, last_model, last_model);
            dialog.send_command(last_model);
            dialog.send_command(errors_box);
            dialog.set_scroll_range(error_bar, 0, 3);
            dialog.set_scroll_position(error_bar, error_position_);
            dialog.set_text(error_text, error_texts[error_position_]);
            return true;
        case EventKind::command:
            if (event.id >= first_model && event.id <= last_model) model_id_ = event.id;
            else if (event.id == fewer_levels) fewer_levels_ = 1;
            else if (event.id == full_levels) fewer_levels_ = 0;
            else if (event.id == fit_box) {}  // read when Run is pressed
            else if (event.id == errors_box) DemoFrame::follow_check_box(dialog, errors_box, {error_bar, error_text});
            else if (event.id == id_run) run_coding(dialog);
            else if (event.id >= first_image_button && event.id <= other_image_button) {
                frame_.command(dialog, event.id);
                set_always_fit(dialog, frame_.own_picture_chosen());  // a picture of one's own has no table row
            } else return frame_.command(dialog, event.id);  // pictures 305..308 do nothing there
            return true;
        case EventKind::scroll:
            if (event.id == bit_rate_bar) {
                frame_.step(dialog, event, 5, bit_rate_position_);
                bit_rate_moved(dialog);
            } else if (event.id == error_bar) {
                frame_.step(dialog, event, 3, error_position_);
                dialog.set_text(error_text, error_texts[error_position_]);
            } else {
                return false;
            }
            return true;
        case EventKind::close: return frame_.close(dialog);
        default: return false;
    }
}

// The bit-rate text and the two level counts follow the bar; a quantiser of
// 2^1 - 1 = 1 level does not exist, so at one bit the full count is forced.
void DpcmDialog::bit_rate_moved(Dialog& dialog) {
    const int b = bits_at(bit_rate_position_);
    dialog.set_text(bit_rate_text, std::to_string(b));
    dialog.set_text(fewer_levels, std::to_string((1u << b) - 1));
    dialog.set_text(full_levels, std::to_string(1u << b));
    dialog.enable(fewer_levels, b != 1);
    if (b == 1) {
        dialog.check_radio(fewer_levels, full_levels, full_levels);
        dialog.send_command(full_levels);
    }
}

void DpcmDialog::run_coding(Dialog& dialog) {
    const WaitCursor wait;
    const DpcmParameters p = parameters(dialog);
    const CoderDescriptor& coder = coder_of(RdTechnique::dpcm);
    ParameterValues values = start_values(coder.parameters);
    set_value(coder.parameters, values, "model", p.model);
    set_value(coder.parameters, values, "fit", fits_predictor(dialog) ? 1 : 0);
    set_value(coder.parameters, values, "bits", p.bits);
    set_value(coder.parameters, values, "odd", p.fewer_levels);
    set_value(coder.parameters, values, "channel-errors", dialog.checked(errors_box) ? 1 : 0);
    set_value(coder.parameters, values, "errors", p.error_probability);
    // A test image's row of the tables, by its name; a picture of one's own has none.
    const std::string table_row = frame_.own_picture_chosen() ? "" : frame_.chosen_base_name(dialog);
    CodingContext context;
    context.random = &random_;
    context.image_name = table_row;
    const auto results = run_still_demo(
        config_, {coder, frame_.chosen_input_path(dialog, config_.data_dir), values, std::move(context), {}});
    if (!frame_.show_outcome(dialog, results, results ? results->readout : std::string())) return;
    frame_.mark_run(results->point);
    show_still_demo_results(viewers_, &dialog, frame_.chosen_label(dialog), *results);
}
