// The main dialog of halvmora, "Subsampling - Demo": the image row, the
// prefilter (number of taps and window) and the subsampling factor, each
// switched by its check box, and one viewer per run.
#pragma once

#include "demo_frame.h"
#include "dir_config.h"
#include "prefilter.h"
#include "result_viewer.h"

class SubsampleDialog {
public:
    explicit SubsampleDialog(DirConfig config);

    DialogTemplate layout() const;
    DialogProcedure procedure();
    void run();

    // What the next run passes to the coder: taps n (0 without prefilter),
    // factor c (1 without subsampling), window.
    int taps(const Dialog& dialog) const;
    int factor(const Dialog& dialog) const;
    PrefilterWindow window() const { return PrefilterWindow(window_id_); }

private:
    bool handle(Dialog& dialog, const DialogEvent& event);
    void run_coding(Dialog& dialog);

    DirConfig config_;
    DemoFrame frame_{528, config_.temp_dir};
    ResultViewers viewers_;
    int taps_position_ = 3;    // 17 taps
    int factor_position_ = 0;  // factor 2
    int window_id_ = 320;      // rectangular
};
