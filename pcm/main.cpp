// birk: the "Pulse Code Modulation (PCM) - Demo" program.
#include "demo_startup.h"
#include "pcm_dialog.h"

int main(int argc, char** argv) {
    return run_still_demo(argc, argv, [](const DirConfig& config) { PcmDialog(config).run(); });
}
