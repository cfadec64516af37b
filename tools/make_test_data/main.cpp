// make_test_data STILLS_DIR OUT_DIR
//
// Writes the five still test images as TOV files: four photographs cropped to
// a square and scaled, and a computed zone plate. Same input, same bytes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>

#include "picture_io.h"
#include "resample.h"
#include "tov_file.h"

namespace {

struct StillRecipe {
    const char* name;
    const char* source;
    CropRect crop;
    int side;
};

// The crops keep what each image is for: the whole photographer, a head and
// shoulders, the cup with its saucer, the cat's face with its fine fur.
constexpr StillRecipe stills[] = {
    {"camm200", "camera.png", {0, 0, 512, 512}, 200},
    {"lena200", "astronaut.png", {66, 0, 320, 320}, 200},
    {"clown200", "coffee.png", {100, 0, 400, 400}, 200},
    {"baboon", "chelsea.png", {60, 0, 300, 300}, 256},
};

// A radial chirp whose frequency grows linearly from the centre and reaches
// half a cycle per pixel at the middle of each edge, so that the corners alias.
std::vector<std::uint8_t> zone_plate(int side) {
    std::vector<std::uint8_t> pixels(std::size_t(side) * side);
    const int centre = side / 2;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double r2 = double((x - centre) * (x - centre) + (y - centre) * (y - centre));
            const double value = 127.5 + 127.5 * std::cos(std::numbers::pi * r2 / side);
            pixels[std::size_t(y) * side + x] = std::uint8_t(std::floor(value + 0.5));
        }
    return pixels;
}

bool save(const std::string& dir, const char* name, int side, std::vector<std::uint8_t> pixels) {
    TovImage image;
    image.size = {side, side};
    image.header = tov_header_for(image.size);
    image.pixels = std::move(pixels);
    auto saved = save_tov_image(dir + "/" + name + ".TOV", image);
    if (!saved) std::fprintf(stderr, "make_test_data: %s\n", saved.error().c_str());
    return saved.ok();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_test_data STILLS_DIR OUT_DIR\n");
        return 2;
    }
    // The photographs carry a colour profile that libpng grumbles about; it does
    // not change the pixels.
    ::setenv("QT_LOGGING_RULES", "qt.gui.imageio.warning=false", 0);
    const std::string in = argv[1];
    const std::string out = argv[2];
    bool ok = true;
    for (const StillRecipe& still : stills) {
        auto picture = read_grey_picture(in + "/" + still.source);
        if (!picture) {
            std::fprintf(stderr, "make_test_data: %s\n", picture.error().c_str());
            return 1;
        }
        ok &= save(out, still.name, still.side, resample_area(*picture, still.crop, {still.side, still.side}));
    }
    ok &= save(out, "zone200", 200, zone_plate(200));
    return ok ? 0 : 1;
}
