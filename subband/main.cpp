// subband: the "Subband Coding - Demo" program.
#include "demo_startup.h"
#include "subband_dialog.h"

int main(int argc, char** argv) {
    return run_still_demo(argc, argv, [](const DirConfig& config) { SubbandDialog(config).run(); });
}
