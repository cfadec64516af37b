// 32 x 32 grey thumbnails of the test images, made from data/ at build time:
// the faces of the image buttons.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Empty for a name without a face.
std::span<const std::uint8_t> image_face(std::string_view name);
