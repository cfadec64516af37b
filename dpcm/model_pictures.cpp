/*
 * Draws small square icons pixel by pixel and registers them as faces under names made from the
 * model number. picture() starts from a grey square, draws the cross and adds neighbour cells
 * through neighbour() and fill().
 */
#include "model_pictures.h"

#include "faces.h"

namespace {

constexpr int side = 32;
constexpr std::uint32_t light_grey = 0xFFC8C8C8, red = 0xFFD00000, blue = 0xFF1040C0, yellow = 0xFFF0E020;

// Nothing is clipped, so the rectangle must lie within the 32 x 32 face.
void fill(FaceImage& face, int x0, int y0, int width, int height, std::uint32_t colour) {
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x) face.argb[std::size_t(y * side + x)] = colour;
}

// The cells of a 3 x 2 neighbourhood: up-left, up, up-right above; left and
// the current pixel below.
constexpr int cell = 10;
// Three cells of 10 leave a margin of 1 at each side; two rows leave 6 above and below.
constexpr int left_x = 1, top_y = 6;

void neighbour(FaceImage& face, int column, int row) {
    const int x = left_x + column * cell, y = top_y + row * cell;
    fill(face, x + 1, y + 1, cell - 2, cell - 2, blue);
    fill(face, x + 3, y + 3, cell - 6, cell - 6, yellow);
}

FaceImage picture(int model) {
    FaceImage face{side, side, std::vector<std::uint32_t>(side * side, light_grey)};
    const int x = left_x + cell, y = top_y + cell;  // the current pixel
    // Each diagonal is drawn twice, one pixel apart, to make the strokes two pixels wide.
    for (int k = 1; k < cell - 1; ++k) {
        face.argb[std::size_t((y + k) * side + x + k)] = red;
        face.argb[std::size_t((y + k) * side + x + cell - 1 - k)] = red;
        face.argb[std::size_t((y + k) * side + x + k + 1)] = red;
        face.argb[std::size_t((y + k) * side + x + cell - k)] = red;
    }
    neighbour(face, 0, 1);                 // left
    // The tests are cumulative: model 2 draws left, up and up-left.
    if (model >= 1) neighbour(face, 1, 0);  // up
    if (model >= 2) neighbour(face, 0, 0);  // up-left
    if (model >= 3) neighbour(face, 2, 0);  // up-right
    return face;
}

}  // namespace

std::string model_picture(int model) { return "dpcm:model" + std::to_string(model); }

void register_model_pictures() {
    // The existence check lets this be called repeatedly without registering a face twice.
    for (int model = 0; model < 4; ++model)
        if (!face_exists(model_picture(model))) register_face(model_picture(model), picture(model));
}
