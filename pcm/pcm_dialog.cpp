#include "pcm_dialog.h"

PcmDialog::PcmDialog(DirConfig config) : config_(std::move(config)), viewers_(config_.exec_dir) {}

DialogTemplate PcmDialog::layout() const { return still_demo_template("Pulse Code Modulation (PCM) - Demo", {}); }

DialogProcedure PcmDialog::procedure() {
    return [this](Dialog& dialog, const DialogEvent& event) { return handle(dialog, event); };
}

void PcmDialog::run() { run_modal_dialog(layout(), procedure()); }

bool PcmDialog::handle(Dialog& dialog, const DialogEvent& event) {
    switch (event.kind) {
        case EventKind::open: frame_.open(dialog); return true;
        case EventKind::command: return frame_.command(dialog, event.id);
        case EventKind::close: return frame_.close(dialog);
        default: return false;
    }
}
