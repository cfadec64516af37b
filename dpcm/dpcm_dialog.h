// The main dialog of tjeld, "Differential Pulse Code Modulation (DPCM) - Demo".
#pragma once

#include "demo_frame.h"
#include "dir_config.h"
#include "result_viewer.h"

class DpcmDialog {
public:
    explicit DpcmDialog(DirConfig config);

    DialogTemplate layout() const;
    DialogProcedure procedure();
    void run();

private:
    bool handle(Dialog& dialog, const DialogEvent& event);

    DirConfig config_;
    DemoFrame frame_{530};
    ResultViewers viewers_;
};
