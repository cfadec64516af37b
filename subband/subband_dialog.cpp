#include "subband_dialog.h"

#include <algorithm>

#include "result_launch.h"
#include "still_demo_run.h"
#include "wait_cursor.h"

namespace {

using namespace subband_ids;

constexpr int last_levels_position = 4;  // levels 1..5
constexpr int last_step_position = 6;    // steps 1, 2, 4, ..., 64

int step_at(int position) { return 1 << position; }

// Four groups, 4 units apart: the filter bank, then the three bars, the
// step's with its box under it.
std::vector<ControlSpec> subband_controls() {
    return {
        {-1, ControlKind::shaded_frame, "", 15, 55, 165, 24},
        {-1, ControlKind::text_left, "Filter", 20, 62, 30, 10},
        {filter_53, ControlKind::radio_button, "&5/3 (integer)", 55, 62, 65, 10},
        {filter_97, ControlKind::radio_button, "&9/7", 125, 62, 40, 10},
        {-1, ControlKind::shaded_frame, "", 15, 83, 165, 38},
        {-1, ControlKind::text_left, "&Levels", 20, 87, 100, 10},
        {levels_bar, ControlKind::scroll_bar, "", 20, 102, 110, 10},
        {levels_text, ControlKind::text_centred, "", 133, 102, 44, 10},
        {-1, ControlKind::shaded_frame, "", 15, 125, 165, 50},
        {-1, ControlKind::text_left, "Quantiser &step", 20, 129, 100, 10},
        {step_bar, ControlKind::scroll_bar, "", 20, 144, 110, 10},
        {step_text, ControlKind::text_centred, "", 133, 144, 44, 10},
        {same_step_box, ControlKind::check_box, "Same step in every &band", 20, 159, 150, 10},
        {-1, ControlKind::shaded_frame, "", 15, 179, 165, 38},
        {-1, ControlKind::text_left, "&Zeroed finest levels", 20, 183, 100, 10},
        {zeroed_bar, ControlKind::scroll_bar, "", 20, 198, 110, 10},
        {zeroed_text, ControlKind::text_centred, "", 133, 198, 44, 10},
    };
}

}  // namespace

std::string subband_caption(const std::string& label, const SubbandParameters& parameters) {
    std::string caption = label;
    const char* filter = parameters.filter == SubbandFilter::integer_53 ? "5/3" : "9/7";
    append_caption(caption, std::string(";~~SB:~[") + filter + "]");
    append_caption(caption, ";~~LEV:~[" + std::to_string(parameters.levels) + "]");
    append_caption(caption, ";~~STEP:~[" + std::to_string(parameters.step) + "]");
    if (parameters.zeroed > 0) append_caption(caption, ";~~ZERO:~[" + std::to_string(parameters.zeroed) + "]");
    if (parameters.steps == SubbandSteps::uniform) append_caption(caption, ";~~UNIFORM");
    return caption;
}

SubbandDialog::SubbandDialog(DirConfig config) : config_(std::move(config)), viewers_(config_.exec_dir) {}

DialogTemplate SubbandDialog::layout() const {
    return still_demo_template("Subband Coding - Demo", subband_controls());
}

DialogProcedure SubbandDialog::procedure() {
    return [this](Dialog& dialog, const DialogEvent& event) { return handle(dialog, event); };
}

void SubbandDialog::run() { run_modal_dialog(layout(), procedure()); }

SubbandParameters SubbandDialog::parameters() const {
    const SubbandFilter filter = filter_id_ == filter_53 ? SubbandFilter::integer_53 : SubbandFilter::irreversible_97;
    return SubbandParameters{filter, levels_position_ + 1, step_at(step_position_), zeroed_position_,
                             same_step_ ? SubbandSteps::uniform : SubbandSteps::weighted};
}

void SubbandDialog::show_levels(Dialog& dialog) {
    dialog.set_text(levels_text, std::to_string(levels_position_ + 1));
    show_zeroed(dialog);
}

// The bar spans 0..L of the chosen level count, and D keeps within it.
void SubbandDialog::show_zeroed(Dialog& dialog) {
    const int levels = levels_position_ + 1;
    zeroed_position_ = std::min(zeroed_position_, levels);
    dialog.set_scroll_range(zeroed_bar, 0, levels);
    dialog.set_scroll_position(zeroed_bar, zeroed_position_);
    dialog.set_text(zeroed_text, std::to_string(zeroed_position_) + " of " + std::to_string(levels));
}

bool SubbandDialog::handle(Dialog& dialog, const DialogEvent& event) {
    switch (event.kind) {
        case EventKind::open:
            frame_.open(dialog);
            dialog.check_radio(filter_53, filter_97, filter_id_);
            dialog.set_scroll_range(levels_bar, 0, last_levels_position);
            dialog.set_scroll_position(levels_bar, levels_position_);
            show_levels(dialog);
            dialog.set_scroll_range(step_bar, 0, last_step_position);
            dialog.set_scroll_position(step_bar, step_position_);
            dialog.set_text(step_text, std::to_string(step_at(step_position_)));
            dialog.set_checked(same_step_box, same_step_);
            return true;
        case EventKind::command:
            if (event.id == filter_53 || event.id == filter_97)
                filter_id_ = event.id;
            else if (event.id == same_step_box)
                same_step_ = dialog.checked(same_step_box);
            else if (event.id == id_run)
                run_coding(dialog);
            else
                return frame_.command(dialog, event.id);
            return true;
        case EventKind::scroll:
            if (event.id == levels_bar) {
                frame_.step(dialog, event, last_levels_position, levels_position_);
                show_levels(dialog);
            } else if (event.id == step_bar) {
                dialog.set_text(step_text,
                                std::to_string(step_at(frame_.step(dialog, event, last_step_position, step_position_))));
            } else if (event.id == zeroed_bar) {
                frame_.step(dialog, event, levels_position_ + 1, zeroed_position_);
                show_zeroed(dialog);
            } else {
                return false;
            }
            return true;
        case EventKind::close: return frame_.close(dialog);
        default: return false;
    }
}

void SubbandDialog::run_coding(Dialog& dialog) {
    const WaitCursor wait;
    const SubbandParameters chosen = parameters();
    const CoderDescriptor& coder = coder_of(RdTechnique::subband);
    ParameterValues values = start_values(coder.parameters);
    set_value(coder.parameters, values, "filter", double(chosen.filter));
    set_value(coder.parameters, values, "levels", chosen.levels);
    set_value(coder.parameters, values, "step", chosen.step);
    set_value(coder.parameters, values, "steps", double(chosen.steps));
    set_value(coder.parameters, values, "zero", chosen.zeroed);
    const auto results =
        run_still_demo(config_, {coder, frame_.chosen_input_path(dialog, config_.data_dir), values, {}, {}});
    if (!frame_.show_outcome(dialog, results, results ? results->readout : std::string())) return;
    frame_.mark_run(results->point);
    show_still_demo_results(viewers_, &dialog, frame_.chosen_label(dialog), *results);
}
