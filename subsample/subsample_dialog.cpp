#include "subsample_dialog.h"

SubsampleDialog::SubsampleDialog(DirConfig config) : config_(std::move(config)), viewers_(config_.exec_dir) {}

DialogTemplate SubsampleDialog::layout() const { return still_demo_template("Subsampling - Demo", {}); }

DialogProcedure SubsampleDialog::procedure() {
    return [this](Dialog& dialog, const DialogEvent& event) { return handle(dialog, event); };
}

void SubsampleDialog::run() { run_modal_dialog(layout(), procedure()); }

bool SubsampleDialog::handle(Dialog& dialog, const DialogEvent& event) {
    switch (event.kind) {
        case EventKind::open: frame_.open(dialog); return true;
        case EventKind::command: return frame_.command(dialog, event.id);
        case EventKind::close: return frame_.close(dialog);
        default: return false;
    }
}
