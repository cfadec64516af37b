#include "subsample_dialog.h"

#include "result_launch.h"
#include "still_demo_run.h"
#include "wait_cursor.h"

namespace {

using namespace subsample_ids;

static_assert(rectangular == int(PrefilterWindow::rectangular) && triangular == int(PrefilterWindow::triangular) &&
              hamming == int(PrefilterWindow::hamming));

constexpr int taps_at[5] = {5, 9, 13, 17, 21};

int factor_at(int position) { return 2 << position; }

std::vector<ControlSpec> subsample_controls() {
    return {
        {-1, ControlKind::shaded_frame, "", 15, 63, 165, 40},
        {prefilter_box, ControlKind::check_box, "Apply &Prefiltering", 20, 68, 75, 10},
        {-1, ControlKind::text_right, "&Number of Taps", 20, 89, 55, 10},
        {taps_bar, ControlKind::scroll_bar, "", 85, 88, 60, 10},
        {taps_text, ControlKind::text_centred, "", 155, 88, 16, 10},
        {-1, ControlKind::shaded_frame, "", 65, 111, 65, 50},
        {-1, ControlKind::text_left, "Window", 68, 114, 31, 8},
        {rectangular, ControlKind::radio_button, "&Rectangular", 77, 124, 50, 10},
        {triangular, ControlKind::radio_button, "&Triangular", 77, 136, 50, 10},
        {hamming, ControlKind::radio_button, "&Hamming", 77, 148, 50, 10},
        {-1, ControlKind::shaded_frame, "", 15, 169, 165, 40},
        {subsample_box, ControlKind::check_box, "Apply &Subsampling", 20, 174, 75, 10},
        {-1, ControlKind::text_right, "&Factor", 20, 195, 55, 10},
        {factor_bar, ControlKind::scroll_bar, "", 85, 194, 60, 10},
        {factor_text, ControlKind::text_centred, "", 155, 194, 16, 10},
        {error_image_box, ControlKind::check_box, "Show &Error Image", 20, 213, 120, 10},
    };
}

}  // namespace

SubsampleDialog::SubsampleDialog(DirConfig config) : config_(std::move(config)), viewers_(config_.exec_dir) {}

DialogTemplate SubsampleDialog::layout() const { return still_demo_template("Subsampling - Demo", subsample_controls()); }

DialogProcedure SubsampleDialog::procedure() {
    return [this](Dialog& dialog, const DialogEvent& event) { return handle(dialog, event); };
}

void SubsampleDialog::run() { run_modal_dialog(layout(), procedure()); }

int SubsampleDialog::taps(const Dialog& dialog) const {
    return dialog.checked(prefilter_box) ? taps_at[taps_position_] : 0;
}

int SubsampleDialog::factor(const Dialog& dialog) const {
    return dialog.checked(subsample_box) ? factor_at(factor_position_) : 1;
}

bool SubsampleDialog::handle(Dialog& dialog, const DialogEvent& event) {
    switch (event.kind) {
        case EventKind::open:
            frame_.open(dialog);
            dialog.send_command(prefilter_box);
            dialog.set_scroll_range(taps_bar, 0, 4);
            dialog.set_scroll_position(taps_bar, taps_position_);
            dialog.set_text(taps_text, std::to_string(taps_at[taps_position_]));
            dialog.check_radio(rectangular, hamming, rectangular);
            dialog.send_command(window_id_);
            dialog.send_command(subsample_box);
            dialog.set_scroll_range(factor_bar, 0, 4);
            dialog.set_scroll_position(factor_bar, factor_position_);
            dialog.set_text(factor_text, std::to_string(factor_at(factor_position_)));
            return true;
        case EventKind::command:
            if (event.id == prefilter_box)
                DemoFrame::follow_check_box(dialog, prefilter_box, {taps_bar, taps_text, rectangular, triangular, hamming});
            else if (event.id == subsample_box)
                DemoFrame::follow_check_box(dialog, subsample_box, {factor_bar, factor_text});
            else if (event.id >= rectangular && event.id <= hamming)
                window_id_ = event.id;
            else if (event.id == error_image_box) {}  // read when Run is pressed
            else if (event.id == id_run)
                run_coding(dialog);
            else
                return frame_.command(dialog, event.id);
            return true;
        case EventKind::scroll:
            if (event.id == taps_bar)
                dialog.set_text(taps_text, std::to_string(taps_at[frame_.step(dialog, event, 4, taps_position_)]));
            else if (event.id == factor_bar)
                dialog.set_text(factor_text, std::to_string(factor_at(frame_.step(dialog, event, 4, factor_position_))));
            else
                return false;
            return true;
        case EventKind::close: return frame_.close(dialog);
        default: return false;
    }
}

void SubsampleDialog::run_coding(Dialog& dialog) {
    const WaitCursor wait;
    const CoderDescriptor& coder = coder_of(RdTechnique::subsample);
    ParameterValues values = start_values(coder.parameters);
    set_value(coder.parameters, values, "prefilter", dialog.checked(prefilter_box) ? 1 : 0);
    set_value(coder.parameters, values, "taps", taps(dialog));
    set_value(coder.parameters, values, "window", double(window()));
    set_value(coder.parameters, values, "subsample", dialog.checked(subsample_box) ? 1 : 0);
    set_value(coder.parameters, values, "factor", factor(dialog));
    CodingContext context;
    context.error_image = dialog.checked(error_image_box);
    const auto results = run_still_demo(
        config_, {coder, frame_.chosen_input_path(dialog, config_.data_dir), values, std::move(context), {}});
    if (!frame_.show_outcome(dialog, results, results ? results->readout : std::string())) return;
    frame_.mark_run(results->point);
    show_still_demo_results(viewers_, &dialog, frame_.chosen_label(dialog), *results);
}
