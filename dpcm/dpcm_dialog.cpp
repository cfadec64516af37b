#include "dpcm_dialog.h"

DpcmDialog::DpcmDialog(DirConfig config) : config_(std::move(config)), viewers_(config_.exec_dir) {}

DialogTemplate DpcmDialog::layout() const { return still_demo_template("Differential Pulse Code Modulation (DPCM) - Demo", {}); }

DialogProcedure DpcmDialog::procedure() {
    return [this](Dialog& dialog, const DialogEvent& event) { return handle(dialog, event); };
}

void DpcmDialog::run() { run_modal_dialog(layout(), procedure()); }

bool DpcmDialog::handle(Dialog& dialog, const DialogEvent& event) {
    switch (event.kind) {
        case EventKind::open: frame_.open(dialog); return true;
        case EventKind::command: return frame_.command(dialog, event.id);
        case EventKind::close: return frame_.close(dialog);
        default: return false;
    }
}
