// tovtool motion: the motion demo's prediction and differences from a shell,
// written as sequences of grey values, with the gain of motion compensation
// per step and for the whole run.
#include <cstdio>
#include <vector>

#include "motion_figures.h"
#include "motion_step.h"
#include "subcommands.h"
#include "tov_file.h"

namespace {

const OptionSpec options[] = {{"vectors", true}, {"block", true}, {"frames", true}};

bool save_sequence(const std::string& path, const TovHeader& header, ImageSize frame, int count,
                   std::span<const std::uint8_t> pixels) {
    TovHandle file = tov_create(path, header);
    if (!file) return false;
    tov_write_image(*file, {frame.columns, frame.rows * count}, pixels);
    const bool written = tov_flush(*file);
    tov_close(file);
    return written;
}

int run_motion(const Arguments& arguments) {
    if (arguments.positional.size() != 4)
        return report_usage_error("motion", "expected SEQ.TOV, OUT_PRED.TOV, OUT_DIFF.TOV and OUT_DFD.TOV");
    const auto vectors_path = arguments.value("vectors");
    if (!vectors_path) return report_usage_error("motion", "--vectors is needed");
    auto block = parse_integer("block", arguments.value("block").value_or("8"), 4, 16);
    if (!block || (*block != 4 && *block != 8 && *block != 16))
        return report_usage_error("motion", "--block must be 4, 8 or 16");
    auto frames_option = arguments.value("frames");
    if (!frames_option) return report_usage_error("motion", "--frames is needed");
    auto steps = parse_integer("frames", *frames_option, 1, 99);
    if (!steps) return report_usage_error("motion", steps.error());

    const std::string& sequence_path = arguments.positional[0];
    TovHandle sequence = tov_open(sequence_path);
    if (!sequence) return report_failure("motion", sequence_path + ": cannot open it: " + tov_open_failure(sequence_path));
    const auto frame = tov_image_size(*sequence, int(*steps) + 1);
    if (!frame) return report_failure("motion", sequence_path + ": " + frame.error());
    TovHandle vectors = tov_open(*vectors_path);
    if (!vectors) return report_failure("motion", *vectors_path + ": cannot open it: " + tov_open_failure(*vectors_path));
    if (!vector_file_fits(*vectors, *frame, int(*block)))
        return report_failure("motion", *vectors_path + ": its rows are narrower than the frame's block columns");

    const int n = int(*steps);
    const std::size_t size = frame->pixels();
    std::vector<std::uint8_t> frames(size * std::size_t(n + 1));
    tov_read_image(*sequence, {frame->columns, frame->rows * (n + 1)}, frames);  // missing frames read white
    std::vector<std::uint8_t> predictions(size * std::size_t(n)), differences(predictions.size()),
        displaced(predictions.size()), shown(size);
    const std::size_t row_bytes = std::max<std::size_t>(std::size_t(frame->columns), tov_columns(*vectors));
    std::vector<std::uint8_t> horizontal(row_bytes), vertical(row_bytes);
    const GreyTable identity = identity_grey_table();
    std::printf("# step  MSE(frame difference)  MSE(displaced difference)  gain/dB\n");
    MotionSums run;
    for (int k = 0; k < n; ++k) {
        const std::size_t at = std::size_t(k) * size;
        const StepOutputs out{std::span(predictions).subspan(at, size), std::span(differences).subspan(at, size),
                              std::span(displaced).subspan(at, size), shown};
        compute_motion_step(frames, *frame, int(*block), k, *vectors, horizontal, vertical, identity, out);
        const std::span<const std::uint8_t> all(frames);
        const MotionSums step = motion_step_sums(all.subspan(at, size), out.prediction, all.subspan(at + size, size));
        run += step;
        std::printf("%d %s\n", k, motion_figures_columns(motion_figures(step)).c_str());
    }
    std::printf("all %s\n", motion_figures_columns(motion_figures(run)).c_str());
    const struct {
        const std::string& path;
        const std::vector<std::uint8_t>& pixels;
    } outputs[] = {{arguments.positional[1], predictions}, {arguments.positional[2], differences},
                   {arguments.positional[3], displaced}};
    for (const auto& output : outputs)
        if (!save_sequence(output.path, sequence->header, *frame, n, output.pixels))
            return report_failure("motion", output.path + ": cannot write it");
    return 0;
}

}  // namespace

const Subcommand motion_subcommand{
    "motion",
    "motion --vectors VEC.TOV [--block B] --frames N SEQ.TOV OUT_PRED.TOV OUT_DIFF.TOV OUT_DFD.TOV",
    "predict a sequence with block vectors as the motion demo does, and print the gain per step",
    "--vectors F  the vector file (as tovtool vectors writes it)\n"
    "--block B    the block size the vectors belong to: 4, 8 (default) or 16\n"
    "--frames N   use frames 0..N and make N steps, 1..99 (frames missing from\n"
    "             the file read white)\n"
    "Writes the predictions of frames 1..N, the frame differences and the displaced\n"
    "frame differences (128 + the earlier picture - the later frame, clipped), each\n"
    "as N frames of grey values under the sequence's header. Prints per step the\n"
    "mean squared frame difference, the mean squared displaced difference (both\n"
    "unclipped) and the gain of motion compensation in dB (inf when the prediction\n"
    "is exact, 0 when nothing moved), and last, on the line 'all', the same for\n"
    "all N steps together: the figures the motion demo shows after its Run.",
    options,
    run_motion,
};
