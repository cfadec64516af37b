// Tov_View, the image viewer. VIEWER_VARIANT (a, b or c) is set by the build
// for each of the three executables.
#include "viewer_run.h"

int main(int argc, char** argv) { return run_viewer(argc, argv, ViewerVariant::VIEWER_VARIANT); }
