// sterkavi: the "Motion Estimation - Demo" program. It reads its own
// configuration beside its executable and ignores its command line. Exit
// status 0 after Close, 1 when no display can be opened or the configuration
// stayed incorrect.
#include "application.h"
#include "demo_frame.h"
#include "dir_config.h"
#include "motion_dialog.h"
#include "placement.h"

int main(int argc, char** argv) {
    if (!gui_available()) {
        report_toolkit_missing();
        return 1;
    }
    Application application(argc, argv);
    const auto place = claim_demo_place(demo_territory());
    MotionDialog dialog(own_config_path());
    return dialog.run() == 1 ? 0 : 1;
}
