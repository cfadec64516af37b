// JPEG's descriptor, for the programs and tests that name the technique
// rather than iterate the registry.
#pragma once

#include "coder.h"
#include "rd_points.h"

extern const CoderDescriptor jpeg_coder;

// The curve of one kind of Huffman tables, over every quality.
RdCurvePlan rd_jpeg_plan(GreyView image, bool optimised);
