// The viewer from its start to its end: the toolkit check, the command line,
// the image, the window, the message loop, and the clean-up that deletes a
// handed-over file however the viewer ends. The exit status is always 0.
#pragma once

#include "viewer_variant.h"

int run_viewer(int argc, char** argv, ViewerVariant variant);
