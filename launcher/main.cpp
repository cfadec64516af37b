// Vork_Start, the launcher: reads its own configuration (its executable's
// path with ".INI") and offers the demos. Exit status 0 after Close, 1 when
// no display can be opened or the configuration stayed incorrect.
#include "application.h"
#include "dir_config.h"
#include "launcher_dialog.h"

int main(int argc, char** argv) {
    if (!gui_available()) {
        report_toolkit_missing();
        return 1;
    }
    Application application(argc, argv);
    LauncherDialog launcher(own_config_path());
    return launcher.run() == 1 ? 0 : 1;
}
