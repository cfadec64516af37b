// make_faces OUT.cpp NAME=FILE.TOV[@SIDE]...
//
// Writes the faces of the image buttons as C++ source: each TOV image scaled
// to 32 x 32 grey pixels, so that the programs carry their buttons' pictures
// and need no data directory to draw them. With @SIDE only the centred square
// of that side is scaled (a zone plate averaged whole would be flat grey).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "picture_io.h"
#include "resample.h"
#include "tov_file.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_faces OUT.cpp NAME=FILE.TOV...\n");
        return 2;
    }
    std::string source =
        "// Made by tools/make_faces from the test images; do not edit.\n"
        "#include \"image_faces.h\"\n\n#include <array>\n\nnamespace {\n\n"
        "struct Entry {\n    std::string_view name;\n    std::array<std::uint8_t, 32 * 32> grey;\n};\n\n"
        "const Entry entries[] = {\n";
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto equals = argument.find('=');
        if (equals == std::string::npos) return 2;
        std::string file = argument.substr(equals + 1);
        int side = 0;
        if (auto at = file.rfind('@'); at != std::string::npos) {
            side = std::atoi(file.c_str() + at + 1);
            file.resize(at);
        }
        auto image = load_tov_image(file);
        if (!image) {
            std::fprintf(stderr, "make_faces: %s\n", image.error().c_str());
            return 1;
        }
        const GreyPicture picture{image->size, image->pixels};
        CropRect crop{0, 0, double(image->size.columns), double(image->size.rows)};
        if (side > 0) crop = {(crop.width - side) / 2, (crop.height - side) / 2, double(side), double(side)};
        const std::vector<std::uint8_t> face = resample_area(picture, crop, {32, 32});
        source += "    {\"" + argument.substr(0, equals) + "\", {";
        for (std::size_t k = 0; k < face.size(); ++k) source += (k % 32 == 0 ? "\n        " : " ") + std::to_string(face[k]) + ",";
        source += "\n    }},\n";
    }
    source +=
        "};\n\n}  // namespace\n\n"
        "std::span<const std::uint8_t> image_face(std::string_view name) {\n"
        "    for (const Entry& entry : entries)\n"
        "        if (entry.name == name) return entry.grey;\n"
        "    return {};\n}\n";
    FileStream out(std::fopen(argv[1], "w"));
    if (!out || std::fputs(source.c_str(), out.get()) < 0) {
        std::fprintf(stderr, "make_faces: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
