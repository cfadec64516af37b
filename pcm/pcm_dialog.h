// The main dialog of birk, "Pulse Code Modulation (PCM) - Demo": the image
// row, three parameter groups (quantisation, dithering, channel errors), each
// switched by its check box, and one viewer per run.
#pragma once

#include "demo_frame.h"
#include "dir_config.h"
#include "random_source.h"
#include "result_viewer.h"

class PcmDialog {
public:
    explicit PcmDialog(DirConfig config);

    DialogTemplate layout() const;
    DialogProcedure procedure();
    void run();

    // The random source of the process: state 1 at start, shared by all runs.
    RandomSource& random() { return random_; }

private:
    bool handle(Dialog& dialog, const DialogEvent& event);
    void start_group(Dialog& dialog, int group);
    void run_coding(Dialog& dialog);

    DirConfig config_;
    DemoFrame frame_{529, config_.temp_dir};
    ResultViewers viewers_;
    RandomSource random_;
    int positions_[3] = {2, 1, 1};  // bit rate, dither scale, error probability
};
