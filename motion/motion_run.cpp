/*
 * Computes every step of a motion estimation run and then plays them as a movie. The sequence is
 * read first, then the buffers, the movie and the vector file are made ready, and a loop fills the
 * buffers step by step while the movie shows each result. Step k works on frames k and k + 1, so N
 * steps need N + 1 frames. The figures are summed over the loop and handed out before playing
 * starts.
 */
#include "motion_run.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "demo_files.h"
#include "motion_figures.h"
#include "motion_step.h"
#include "tov_file.h"

namespace {

// `current_frame` holds a single frame and is reused by each step; the other three hold all steps
// end to end, step k starting at k times the frame size.
struct Results {
    std::vector<std::uint8_t> current_frame, predictions, differences, displaced;
};

// Steps 5 to 12 of a run. Its movie is gone by the time a failure is told.
Result<void> build_and_play(Window* owner, const DirConfig& config, const MotionRunParameters& parameters,
                            MovieSettings& settings, std::optional<WaitCursor>& busy_cursor, TovImage& sequence,
                            const MotionRunHooks& hooks) {
    const ImageSize frame = sequence.size;  // one frame; the pixels hold frames 0..N
    const int steps = parameters.frame_count;
    const std::size_t size = frame.pixels();
    Results results;
    for (auto* buffer : {&results.current_frame, &results.predictions, &results.differences, &results.displaced})
        *buffer = TRY(allocate_demo_buffer(buffer == &results.current_frame ? size : size * std::size_t(steps)));

    // Declared after `results`, so it is destroyed first on every return and the buffers outlast
    // it.
    auto movie = std::make_unique<Movie>(
        frame, steps, parameters.sequence_label,
        MovieImages{sequence.pixels, results.predictions, results.differences, results.displaced}, settings, owner);

    const int range_number = vector_range_number(parameters.n_step, parameters.range_value);
    const std::string vector_path = vector_file_name(config.move_dir, parameters.sequence_name,
                                                     parameters.method_name, range_number, parameters.block);
    auto vectors = tov_open(vector_path);
    // The order matters: `*vectors` may be read only once the file is known to be open. A file
    // that doesn't fit the frame and block size gets the same message as one that won't open.
    if (!vectors || !vector_file_fits(*vectors, frame, parameters.block))
        return Failure{vector_path, "I can't open the motion vectors' file!"};
    // Wide enough for a frame's row or a row of the vector file, whichever is longer.
    const std::size_t row_bytes = std::max<std::size_t>(std::size_t(frame.columns), tov_columns(*vectors));
    auto horizontal = TRY(allocate_demo_buffer(row_bytes));
    auto vertical = TRY(allocate_demo_buffer(row_bytes));

    // Each step is computed in grey values, which its figures need and Save
    // As writes; the movie turns what it shows into display values.
    const GreyTable grey = identity_grey_table();
    const std::span<const std::uint8_t> frames(sequence.pixels);
    MotionSums run;
    for (int k = 0; k < steps; ++k) {
        const std::size_t at = std::size_t(k) * size;
        const StepOutputs out{std::span(results.predictions).subspan(at, size),
                              std::span(results.differences).subspan(at, size),
                              std::span(results.displaced).subspan(at, size), results.current_frame};
        compute_motion_step(sequence.pixels, frame, parameters.block, k, *vectors, horizontal, vertical, grey, out);
        // Compares the prediction with frame k + 1, one frame past `at`. With N = 5 the last step,
        // k = 4, reads frame 5, the sixth in the buffer.
        run += motion_step_sums(frames.subspan(at, size), out.prediction, frames.subspan(at + size, size));
        // Must come before the next step, which overwrites `current_frame`.
        movie->show_computed_step(k, results.current_frame);
    }
    tov_close(*vectors);

    movie->computation_done();
    results.current_frame = {};
    // All of this comes before `play`, which returns only when the user has ended the movie.
    busy_cursor.reset();
    if (hooks.on_figures) hooks.on_figures(motion_figures(run));
    if (hooks.on_movie) hooks.on_movie(*movie);
    movie->play();
    return {};
}

}  // namespace

Result<void> run_motion_demo(Window* owner, const DirConfig& config, const MotionRunParameters& parameters,
                             MovieSettings& settings, std::optional<WaitCursor>& busy_cursor,
                             const MotionRunHooks& hooks) {
    // Frame f is the file's rows f R .. f R + R - 1; rows past the end read white.
    auto sequence = TRY(read_demo_input(config.sequ_dir + parameters.sequence_name + ".TOV", parameters.frame_count + 1));
    // Only failures from here on get the added "Could not do the processing!"; a sequence that
    // can't be read returns its own failure above.
    if (auto played = build_and_play(owner, config, parameters, settings, busy_cursor, sequence, hooks); !played)
        return std::move(played).failure().then("Could not do the processing!");
    return {};
}
