// jpeg: the "JPEG - Demo" program.
#include "demo_startup.h"
#include "jpeg_dialog.h"

int main(int argc, char** argv) {
    return run_still_demo(argc, argv, [](const DirConfig& config) { JpegDialog(config).run(); });
}
