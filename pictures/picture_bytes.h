// A picture file's bytes, read whole, so that a decoder can weigh what its
// header claims against what the file holds before it reserves anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "result.h"

Result<std::vector<std::uint8_t>> read_picture_bytes(const std::string& path);
