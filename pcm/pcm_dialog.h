// The main dialog of birk, "Pulse Code Modulation (PCM) - Demo".
#pragma once

#include "demo_frame.h"
#include "dir_config.h"
#include "result_viewer.h"

class PcmDialog {
public:
    explicit PcmDialog(DirConfig config);

    DialogTemplate layout() const;
    DialogProcedure procedure();
    void run();

private:
    bool handle(Dialog& dialog, const DialogEvent& event);

    DirConfig config_;
    DemoFrame frame_{529};
    ResultViewers viewers_;
};
