// The four test sequences of the motion demo, ten 256 x 256 frames each, made
// from the stills with motion that is known frame by frame:
//
//   trevor  a head-and-shoulders portrait (astronaut) that slides right and
//           down, then back, while it slowly zooms in and turns
//   miss    a still scene (camera) in which only the photographer's head and
//           camera lean forward and back by a pixel or two
//   car     a round cut-out (the cup of coffee) that travels right by 5.7 to
//           6.9 pixels a frame over a still brick wall
//   split   a picture (chelsea) cut down the middle whose halves move apart,
//           the left one left and the right one right, uncovering grass
//
// All motion is by fractions of a pixel, and every frame has its own camera
// noise, so that the searches have something to disagree about.
#pragma once

#include <vector>

#include "frame_synthesis.h"

struct Stills {
    GreyPicture astronaut, camera, coffee, chelsea, brick, grass;
};

std::vector<Frame> trevor_frames(const Stills& stills);
std::vector<Frame> miss_frames(const Stills& stills);
std::vector<Frame> car_frames(const Stills& stills);
std::vector<Frame> split_frames(const Stills& stills);
