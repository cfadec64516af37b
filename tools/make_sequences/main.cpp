// make_sequences STILLS_DIR OUT_DIR
//
// Writes the four test sequences of the motion demo as TOV files. Each file's
// header gives the size of one frame (256 x 256); the ten frames follow one
// another, frame f in the file rows f * 256 .. f * 256 + 255, which
// tov_write_row places after the header's row count like any other row.
// Same stills, same bytes.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "picture_io.h"
#include "sequences.h"
#include "tov_file.h"

namespace {

bool save_sequence(const std::string& path, const std::vector<Frame>& frames) {
    auto file = tov_create(path, tov_header_for({frame_side, frame_side}));
    if (!file) {
        std::fprintf(stderr, "make_sequences: %s: cannot create it: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    for (std::size_t f = 0; f < frames.size(); ++f)
        for (int r = 0; r < frame_side; ++r)
            tov_write_row(*file, std::uint32_t(f * frame_side + r),
                          std::span(frames[f]).subspan(std::size_t(r) * frame_side, frame_side));
    if (auto finished = tov_finish(*file); !finished) {
        std::fprintf(stderr, "make_sequences: %s: cannot write it: %s\n", path.c_str(), finished.error().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_sequences STILLS_DIR OUT_DIR\n");
        return 2;
    }
    // The photographs carry a colour profile that libpng grumbles about; it does
    // not change the pixels.
    ::setenv("QT_LOGGING_RULES", "qt.gui.imageio.warning=false", 0);
    const std::string in = argv[1];
    const std::string out = argv[2];
    Stills stills;
    const std::pair<GreyPicture*, const char*> sources[] = {
        {&stills.astronaut, "astronaut.png"}, {&stills.camera, "camera.png"}, {&stills.coffee, "coffee.png"},
        {&stills.chelsea, "chelsea.png"},     {&stills.brick, "brick.png"},   {&stills.grass, "grass.png"},
    };
    for (const auto& [picture, name] : sources) {
        auto read = read_grey_picture(in + "/" + name);
        if (!read) {
            std::fprintf(stderr, "make_sequences: %s\n", read.error().c_str());
            return 1;
        }
        *picture = std::move(*read);
    }
    bool ok = true;
    ok &= save_sequence(out + "/trevor.TOV", trevor_frames(stills));
    ok &= save_sequence(out + "/miss.TOV", miss_frames(stills));
    ok &= save_sequence(out + "/car.TOV", car_frames(stills));
    ok &= save_sequence(out + "/split.TOV", split_frames(stills));
    return ok ? 0 : 1;
}
