// tjeld: the "Differential Pulse Code Modulation (DPCM) - Demo" program.
#include "demo_startup.h"
#include "dpcm_dialog.h"

int main(int argc, char** argv) {
    return run_still_demo(argc, argv, [](const DirConfig& config) { DpcmDialog(config).run(); });
}
