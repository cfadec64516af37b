// The main dialog of halvmora, "Subsampling - Demo".
#pragma once

#include "demo_frame.h"
#include "dir_config.h"
#include "result_viewer.h"

class SubsampleDialog {
public:
    explicit SubsampleDialog(DirConfig config);

    DialogTemplate layout() const;
    DialogProcedure procedure();
    void run();

private:
    bool handle(Dialog& dialog, const DialogEvent& event);

    DirConfig config_;
    DemoFrame frame_{528};
    ResultViewers viewers_;
};
