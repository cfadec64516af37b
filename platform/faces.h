// Faces of bitmap buttons and pictures, by name.
//
// The standard faces are drawn by the layer: "std:ok", "std:cancel",
// "std:run", "std:close", "std:help", "std:setup", "std:other", "std:error",
// "std:info".
// A program adds its own (test-image thumbnails, model pictures) as pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FaceImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;  // row-major, 0xAARRGGBB
};

// A grey picture as a face.
FaceImage grey_face(int width, int height, const std::uint8_t* grey);

void register_face(const std::string& name, FaceImage image);
bool face_exists(const std::string& name);

// A title picture of width x height: the text lines over a strip of faces
// already registered (the test images, say), drawn by the layer.
void register_title_face(const std::string& name, int width, int height, const std::vector<std::string>& lines,
                         const std::vector<std::string>& strip);
