// DPCM's descriptor, for the programs and tests that name the technique
// rather than iterate the registry.
#pragma once

#include "coder.h"
#include "dpcm_tables.h"
#include "rd_points.h"

extern const CoderDescriptor dpcm_coder;

// One model's curve; `row` the model's coefficients and error variance, from
// the tables or fitted.
RdCurvePlan rd_dpcm_plan(GreyView image, const DpcmPredictionRow& row, int model);
