// The Run of the motion demo: the first frames of a test sequence, the block
// vectors of the chosen search from their file, and for every step the
// prediction, the frame difference and the displaced frame difference,
// played as a movie until the user ends it. The run writes no files.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "dir_config.h"
#include "motion_figures.h"
#include "movie.h"
#include "result.h"
#include "wait_cursor.h"
#include "window.h"

struct MotionRunParameters {
    std::string sequence_name;   // base name of the sequence file (trevor, miss, car, split); names the vector files
    std::string sequence_label;  // what the sequence shows (Astronaut, Camman, Coffee, Cat); titles the movie
    std::string method_name;     // "Brute Force", "One at a Time", "N-Step"
    bool n_step = false;
    int range_value = 8;         // maximum displacement, or the number of steps
    int block = 8;
    int frame_count = 5;         // N: frames 0..N, N steps
};

// Once every step is computed, before the movie plays: the run's figures
// (all its steps together), then the movie itself (tests).
struct MotionRunHooks {
    std::function<void(const MotionFigures&)> on_figures;
    std::function<void(Movie&)> on_movie;
};

// A failure is returned for the dialog's boxes, by which time the run's movie
// is gone. `busy_cursor` is the Run's wait cursor; it goes once the steps are
// computed, before the movie plays, which it does until the user ends it.
Result<void> run_motion_demo(Window* owner, const DirConfig& config, const MotionRunParameters& parameters,
                             MovieSettings& settings, std::optional<WaitCursor>& busy_cursor,
                             const MotionRunHooks& hooks = {});
