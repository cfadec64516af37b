#include "dct_dialog.h"

#include <algorithm>
#include <cstdio>

#include "result_launch.h"
#include "still_demo_run.h"
#include "wait_cursor.h"

namespace {

using namespace dct_ids;

constexpr int last_step_position = 7;  // steps 1, 2, 4, ..., 128

int block_size(int id) { return id == block_4 ? 4 : (id == block_8 ? 8 : 16); }

int step_at(int position) { return 1 << position; }

std::vector<ControlSpec> dct_controls() {
    return {
        {-1, ControlKind::shaded_frame, "", 15, 62, 165, 40},
        {-1, ControlKind::text_left, "Block size", 20, 67, 60, 10},
        {block_4, ControlKind::radio_button, "&4 \u00d7 4", 25, 84, 40, 10},
        {block_8, ControlKind::radio_button, "&8 \u00d7 8", 75, 84, 40, 10},
        {block_16, ControlKind::radio_button, "1&6 \u00d7 16", 125, 84, 45, 10},
        {-1, ControlKind::shaded_frame, "", 15, 110, 165, 45},
        {-1, ControlKind::text_left, "Coefficients &kept", 20, 115, 100, 10},
        {keep_bar, ControlKind::scroll_bar, "", 20, 136, 110, 10},
        {keep_text, ControlKind::text_centred, "", 133, 136, 44, 10},
        {-1, ControlKind::shaded_frame, "", 15, 163, 165, 45},
        {-1, ControlKind::text_left, "Quantiser &step", 20, 168, 100, 10},
        {step_bar, ControlKind::scroll_bar, "", 20, 189, 110, 10},
        {step_text, ControlKind::text_centred, "", 133, 189, 44, 10},
    };
}

}  // namespace

DctDialog::DctDialog(DirConfig config) : config_(std::move(config)), viewers_(config_.exec_dir) {}

DialogTemplate DctDialog::layout() const { return still_demo_template("DCT Coding - Demo", dct_controls()); }

DialogProcedure DctDialog::procedure() {
    return [this](Dialog& dialog, const DialogEvent& event) { return handle(dialog, event); };
}

void DctDialog::run() { run_modal_dialog(layout(), procedure()); }

DctParameters DctDialog::parameters() const {
    return DctParameters{block_size(block_id_), keep_position_ + 1, step_at(step_position_)};
}

// The bar spans 1..N² of the chosen block size, and K keeps within it.
void DctDialog::show_keep(Dialog& dialog) {
    const int n = block_size(block_id_);
    keep_position_ = std::min(keep_position_, n * n - 1);
    dialog.set_scroll_range(keep_bar, 0, n * n - 1);
    dialog.set_scroll_position(keep_bar, keep_position_);
    dialog.set_text(keep_text, std::to_string(keep_position_ + 1) + " of " + std::to_string(n * n));
}

void DctDialog::choose_block(Dialog& dialog, int id) {
    block_id_ = id;
    show_keep(dialog);
}

bool DctDialog::handle(Dialog& dialog, const DialogEvent& event) {
    switch (event.kind) {
        case EventKind::open:
            frame_.open(dialog);
            dialog.check_radio(block_4, block_16, block_id_);
            show_keep(dialog);
            dialog.set_scroll_range(step_bar, 0, last_step_position);
            dialog.set_scroll_position(step_bar, step_position_);
            dialog.set_text(step_text, std::to_string(step_at(step_position_)));
            return true;
        case EventKind::command:
            if (event.id >= block_4 && event.id <= block_16)
                choose_block(dialog, event.id);
            else if (event.id == id_run)
                run_coding(dialog);
            else
                return frame_.command(dialog, event.id);
            return true;
        case EventKind::scroll:
            if (event.id == keep_bar) {
                const int n = block_size(block_id_);
                frame_.step(dialog, event, n * n - 1, keep_position_);
                show_keep(dialog);
            } else if (event.id == step_bar) {
                dialog.set_text(step_text,
                                std::to_string(step_at(frame_.step(dialog, event, last_step_position, step_position_))));
            } else {
                return false;
            }
            return true;
        case EventKind::close: return frame_.close(dialog);
        default: return false;
    }
}

void DctDialog::run_coding(Dialog& dialog) {
    const WaitCursor wait;
    const DctParameters chosen = parameters();
    const CoderDescriptor& coder = coder_of(RdTechnique::dct);
    ParameterValues values = start_values(coder.parameters);
    set_value(coder.parameters, values, "block", chosen.block);
    set_value(coder.parameters, values, "keep", chosen.keep);
    set_value(coder.parameters, values, "step", chosen.step);
    const auto results =
        run_still_demo(config_, {coder, frame_.chosen_input_path(dialog, config_.data_dir), values, {}, {}});
    if (!frame_.show_outcome(dialog, results, results ? results->readout : std::string())) return;
    frame_.mark_run(results->point);
    show_still_demo_results(viewers_, &dialog, frame_.chosen_label(dialog), *results);
}
