// Subsampling's descriptor, for the programs and tests that name the technique
// rather than iterate the registry.
#pragma once

#include "coder.h"
#include "rd_points.h"

extern const CoderDescriptor subsample_coder;

// The curve of one prefilter (0 taps: none), over every factor.
RdCurvePlan rd_subsample_plan(GreyView image, int taps);
