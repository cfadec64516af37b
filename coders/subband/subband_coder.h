// Subband coding's descriptor, for the programs and tests that name the technique
// rather than iterate the registry.
#pragma once

#include "coder.h"
#include "rd_points.h"
#include "subband.h"

extern const CoderDescriptor subband_coder;

// The subband plot's levels; the comparison takes the better of 3 and 5.
inline constexpr int rd_subband_levels = 5;

// The curve of one filter bank, level count and rule for the steps, over
// every step.
RdCurvePlan rd_subband_plan(GreyView image, SubbandFilter filter, int levels, SubbandSteps steps);
