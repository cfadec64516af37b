// PCM's descriptor, for the programs and tests that name the technique
// rather than iterate the registry.
#pragma once

#include "coder.h"
#include "rd_points.h"

extern const CoderDescriptor pcm_coder;

// The curve of one dither, over every bit rate.
RdCurvePlan rd_pcm_plan(GreyView image, double dither);
