// lomvisal: the "Vector Quantization - Demo" program.
#include "demo_startup.h"
#include "lomvisal_dialog.h"

int main(int argc, char** argv) {
    return run_still_demo(argc, argv, [](const DirConfig& config) { LomvisalDialog(config).run(); });
}
