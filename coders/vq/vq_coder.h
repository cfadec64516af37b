// VQ's descriptor, for the programs and tests that name the technique
// rather than iterate the registry.
#pragma once

#include "coder.h"

extern const CoderDescriptor vq_coder;
