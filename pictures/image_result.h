// A picture Qt encodes (a PNG, a plot) written as a result: encoded in
// memory, then put under its name whole (atomic_file.h).
#pragma once

#include <QImage>
#include <string>

#include "result.h"

// The failure is the reason in words: the system's, or that Qt could not
// encode the picture.
Result<void> write_image_result(const std::string& path, const QImage& image, const char* format);
