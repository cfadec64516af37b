// The pictures of the four prediction models: the current pixel as a red
// cross on light grey, each neighbour the model uses as a small blue square
// with a yellow centre (0: left; 1: left, up; 2: also up-left; 3: also up-right).
#pragma once

#include <string>

// Registers the faces "dpcm:model0" .. "dpcm:model3".
void register_model_pictures();

std::string model_picture(int model);
