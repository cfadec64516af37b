// ravnes: the "DCT Coding - Demo" program.
#include "dct_dialog.h"
#include "demo_startup.h"

int main(int argc, char** argv) {
    return run_still_demo(argc, argv, [](const DirConfig& config) { DctDialog(config).run(); });
}
