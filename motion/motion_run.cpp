#include "motion_run.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "demo_files.h"
#include "message_box.h"
#include "motion_figures.h"
#include "motion_step.h"
#include "tov_file.h"

namespace {

struct Sequence {
    TovHandle file;
    ImageSize frame;
    std::vector<std::uint8_t> frames;  // frames 0..N
};

std::optional<Sequence> read_sequence(Window* owner, const std::string& path, int frame_count) {
    Sequence sequence;
    sequence.file = tov_open(path);
    if (!sequence.file) {
        show_error_box(owner, path, "Can't open input file.");
        return std::nullopt;
    }
    const auto size = tov_image_size(*sequence.file, frame_count + 1);
    if (!size) {
        show_error_box(owner, path, "Can't use input file: " + size.error() + ".");
        return std::nullopt;
    }
    sequence.frame = *size;
    auto frames = allocate_demo_buffer(owner, sequence.frame.pixels() * std::size_t(frame_count + 1));
    if (!frames) return std::nullopt;
    sequence.frames = std::move(*frames);
    // Frame f is the file's rows f R .. f R + R - 1; rows past the end read white.
    tov_read_image(*sequence.file, {sequence.frame.columns, sequence.frame.rows * (frame_count + 1)}, sequence.frames);
    return sequence;
}

struct Results {
    std::vector<std::uint8_t> current_frame, predictions, differences, displaced;
};

void to_display(const GreyTable& table, std::span<std::uint8_t> pixels) {
    std::transform(pixels.begin(), pixels.end(), pixels.begin(), [&table](std::uint8_t v) { return table[v]; });
}

// Steps 5 to 12 of a run: false when it failed (its boxes shown).
bool build_and_play(Window* owner, const DirConfig& config, const MotionRunParameters& parameters,
                    MovieSettings& settings, std::optional<WaitCursor>& busy_cursor, Sequence& sequence,
                    const MotionRunHooks& hooks) {
    const ImageSize frame = sequence.frame;
    const int steps = parameters.frame_count;
    const std::size_t size = frame.pixels();
    Results results;
    for (auto* buffer : {&results.current_frame, &results.predictions, &results.differences, &results.displaced}) {
        auto made = allocate_demo_buffer(owner, buffer == &results.current_frame ? size : size * std::size_t(steps));
        if (!made) return false;
        *buffer = std::move(*made);
    }

    const GreyTable table = display_grey_table();
    auto movie = std::make_unique<Movie>(
        frame, steps, parameters.sequence_label,
        MovieImages{sequence.frames, results.predictions, results.differences, results.displaced}, settings, owner);

    const int range_number = vector_range_number(parameters.n_step, parameters.range_value);
    const std::string vector_path = vector_file_name(config.move_dir, parameters.sequence_name,
                                                     parameters.method_name, range_number, parameters.block);
    TovHandle vectors = tov_open(vector_path);
    if (!vectors || !vector_file_fits(*vectors, frame, parameters.block)) {
        movie.reset();  // the windows go before the box
        show_error_box(owner, vector_path, "I can't open the motion vectors' file!");
        return false;
    }
    const std::size_t row_bytes = std::max<std::size_t>(std::size_t(frame.columns), tov_columns(*vectors));
    auto horizontal = allocate_demo_buffer(owner, row_bytes);
    auto vertical = horizontal ? allocate_demo_buffer(owner, row_bytes) : std::nullopt;
    if (!horizontal || !vertical) return false;

    // Each step is computed in grey values, which its figures need, and then
    // turned into the display values the movie shows.
    const GreyTable grey = identity_grey_table();
    const std::span<const std::uint8_t> frames(sequence.frames);
    MotionSums run;
    for (int k = 0; k < steps; ++k) {
        const std::size_t at = std::size_t(k) * size;
        const StepOutputs out{std::span(results.predictions).subspan(at, size),
                              std::span(results.differences).subspan(at, size),
                              std::span(results.displaced).subspan(at, size), results.current_frame};
        compute_motion_step(sequence.frames, frame, parameters.block, k, *vectors, *horizontal, *vertical, grey, out);
        run += motion_step_sums(frames.subspan(at, size), out.prediction, frames.subspan(at + size, size));
        for (const auto& pixels : {out.prediction, out.difference, out.displaced, out.shown_frame}) to_display(table, pixels);
        movie->show_computed_step(k, results.current_frame);
    }
    tov_close(vectors);

    // Frame N is never shown and keeps its grey values.
    to_display(table, std::span(sequence.frames).first(size * std::size_t(steps)));
    movie->computation_done();
    results.current_frame = {};
    busy_cursor.reset();
    if (hooks.on_figures) hooks.on_figures(motion_figures(run));
    if (hooks.on_movie) hooks.on_movie(*movie);
    movie->play();
    return true;
}

}  // namespace

void run_motion_demo(Window* owner, const DirConfig& config, const MotionRunParameters& parameters,
                     MovieSettings& settings, std::optional<WaitCursor>& busy_cursor, const MotionRunHooks& hooks) {
    const std::string path = config.sequ_dir + parameters.sequence_name + ".TOV";
    auto sequence = read_sequence(owner, path, parameters.frame_count);
    if (!sequence) return;
    if (!build_and_play(owner, config, parameters, settings, busy_cursor, *sequence, hooks))
        show_error_box(owner, std::nullopt, "Could not do the processing!");
}
