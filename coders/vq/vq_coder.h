// VQ's descriptor, for the programs and tests that name the technique
// rather than iterate the registry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "coder.h"
#include "rd_points.h"

extern const CoderDescriptor vq_coder;

// The most codebook bits a curve runs to.
inline constexpr int rd_vq_most_bits = 10;

// The curve of one block size trained on `training` (the image's own vectors
// when null), named after `trained_on`. A codebook trained on the image is
// sent with it: its points' rates count the codebook
// (VqResults::sent_bits_per_pixel).
RdCurvePlan rd_vq_plan(GreyView image, int block, std::shared_ptr<const std::vector<std::uint8_t>> training,
                       const std::string& trained_on);
