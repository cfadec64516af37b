// halvmora: the "Subsampling - Demo" program.
#include "demo_startup.h"
#include "subsample_dialog.h"

int main(int argc, char** argv) {
    return run_still_demo(argc, argv, [](const DirConfig& config) { SubsampleDialog(config).run(); });
}
