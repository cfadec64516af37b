// The DCT's descriptor, for the programs and tests that name the technique
// rather than iterate the registry.
#pragma once

#include "coder.h"
#include "rd_points.h"

extern const CoderDescriptor dct_coder;

// The curve of one block size, over every quantiser step.
RdCurvePlan rd_dct_plan(GreyView image, int block);
