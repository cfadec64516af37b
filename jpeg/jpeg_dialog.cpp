#include "jpeg_dialog.h"

#include "result_launch.h"
#include "wait_cursor.h"

namespace {

using namespace jpeg_ids;

constexpr int last_quality_position = 19;  // qualities 5, 10, ..., 100

int quality_at(int position) { return 5 * (position + 1); }

std::vector<ControlSpec> jpeg_controls() {
    return {
        {-1, ControlKind::shaded_frame, "", 15, 62, 165, 45},
        {-1, ControlKind::text_left, "&Quality", 20, 67, 100, 10},
        {quality_bar, ControlKind::scroll_bar, "", 20, 88, 110, 10},
        {quality_text, ControlKind::text_centred, "", 133, 88, 44, 10},
        {-1, ControlKind::shaded_frame, "", 15, 115, 165, 30},
        {optimise_box, ControlKind::check_box, "&Optimised Huffman tables", 20, 125, 150, 10},
    };
}

}  // namespace

std::string jpeg_caption(const std::string& label, const JpegOptions& options) {
    std::string caption = label;
    append_caption(caption, ";~~JPEG:~[Q" + std::to_string(options.quality) + "]");
    if (options.optimised_tables) append_caption(caption, ";~~OPT");
    return caption;
}

JpegDialog::JpegDialog(DirConfig config) : config_(std::move(config)), viewers_(config_.exec_dir) {}

DialogTemplate JpegDialog::layout() const {
    return still_demo_template("JPEG - Demo", jpeg_controls());
}

DialogProcedure JpegDialog::procedure() {
    return [this](Dialog& dialog, const DialogEvent& event) { return handle(dialog, event); };
}

void JpegDialog::run() { run_modal_dialog(layout(), procedure()); }

JpegOptions JpegDialog::options(const Dialog& dialog) const {
    return JpegOptions{quality_at(quality_position_), dialog.checked(optimise_box)};
}

void JpegDialog::show_quality(Dialog& dialog) {
    dialog.set_text(quality_text, std::to_string(quality_at(quality_position_)));
}

bool JpegDialog::handle(Dialog& dialog, const DialogEvent& event) {
    switch (event.kind) {
        case EventKind::open:
            frame_.open(dialog);
            dialog.set_scroll_range(quality_bar, 0, last_quality_position);
            dialog.set_scroll_position(quality_bar, quality_position_);
            show_quality(dialog);
            return true;
        case EventKind::command:
            if (event.id == id_run) {
                run_coding(dialog);
                return true;
            }
            if (event.id == id_close) kept_.remove();
            return frame_.command(dialog, event.id);  // the check box is read at the next run
        case EventKind::scroll:
            if (event.id != quality_bar) return false;
            frame_.step(dialog, event, last_quality_position, quality_position_);
            show_quality(dialog);
            return true;
        case EventKind::close:
            kept_.remove();
            return frame_.close(dialog);  // as Close
        default: return false;
    }
}

void JpegDialog::run_coding(Dialog& dialog) {
    const WaitCursor wait;
    kept_.remove();  // the last run's file goes, whatever this run gives
    dialog.set_tooltip(quality_readout, "");
    const JpegOptions chosen = options(dialog);
    const CoderDescriptor& coder = coder_of(RdTechnique::jpeg);
    ParameterValues values = start_values(coder.parameters);
    set_value(coder.parameters, values, "quality", chosen.quality);
    set_value(coder.parameters, values, "optimise", chosen.optimised_tables ? 1 : 0);
    auto results = run_still_demo(config_, {coder, frame_.chosen_input_path(dialog, config_.data_dir), values, {}, {}});
    if (!frame_.show_outcome(dialog, results, results ? results->readout : std::string())) return;
    frame_.mark_run(results->point);
    kept_.keep(results->kept_file);
    dialog.set_tooltip(quality_readout, results->kept_file);
    show_still_demo_results(viewers_, &dialog, frame_.chosen_label(dialog), *results);
}
