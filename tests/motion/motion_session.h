// Small test sequences and vector files made in a temporary directory, with
// the motion demo's configuration pointing at them.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dir_config.h"
#include "gui_support.h"
#include "motion_dialog.h"
#include "motion_step.h"
#include "test_support.h"

inline constexpr ImageSize frame{32, 24};
inline constexpr int block = 8;

// Frame f of the test sequences: a ramp moved right by f pixels.
inline std::vector<std::uint8_t> sequence_frames(int count) {
    std::vector<std::uint8_t> pixels;
    for (int f = 0; f < count; ++f)
        for (int y = 0; y < frame.rows; ++y)
            for (int x = 0; x < frame.columns; ++x) pixels.push_back(std::uint8_t(((x - f) * 7 + y * 3) & 0xFF));
    return pixels;
}

// Vectors (-1, 0) everywhere: each block comes from one pixel to the left.
inline std::vector<std::uint8_t> shift_vectors(int steps) {
    const int columns = block_columns(frame, block), rows = block_rows(frame, block);
    std::vector<std::uint8_t> bytes;
    for (int k = 0; k < steps; ++k) {
        bytes.insert(bytes.end(), std::size_t(columns * rows), std::uint8_t(0xFF));  // dx = -1
        bytes.insert(bytes.end(), std::size_t(columns * rows), std::uint8_t(0));
    }
    return tov_bytes(columns, 2 * rows * steps, bytes);
}

struct MotionFiles {
    TempDir dir;
    std::string sequ = dir.file("seq") + "/", move = dir.file("vec") + "/", config_path = dir.file("sterkavi.INI");

    explicit MotionFiles(int frames_in_file = 10) {
        ::mkdir(dir.file("seq").c_str(), 0755);
        ::mkdir(dir.file("vec").c_str(), 0755);
        write_bytes(sequ + "trevor.TOV", tov_bytes(frame.columns, frame.rows, sequence_frames(frames_in_file)));
        write_bytes(sequ + "miss.TOV", tov_bytes(frame.columns, frame.rows, sequence_frames(frames_in_file)));
        for (const char* name : {"TB_8_8.TOV", "TN_8_8.TOV", "TO_8_16.TOV"}) write_bytes(move + name, shift_vectors(9));
        write_config();
    }
    void write_config() {
        ASSERT_TRUE(write_dir_config(config_path, motion_title, ConfigKeys::motion, {sequ, move, dir.path() + "/"}));
    }
};

// The files, and every modal dialog recorded and answered by the test.
struct MotionSession : MotionFiles {
    using MotionFiles::MotionFiles;
    ModalRecorder modals;
};
