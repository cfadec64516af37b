// tovtool motion: the motion demo's prediction and differences from a shell,
// written as sequences of grey values, with the gain of motion compensation
// per step and for the whole run.
#include <cstdio>
#include <string>
#include <vector>

#include "motion_figures.h"
#include "motion_step.h"
#include "subcommands.h"
#include "tov_file.h"

namespace {

bool save_sequence(const std::string& path, const TovHeader& header, ImageSize frame, int count,
                   std::span<const std::uint8_t> pixels) {
    TovHandle file = tov_create(path, header);
    if (!file) return false;
    tov_write_image(*file, {frame.columns, frame.rows * count}, pixels);
    const bool written = tov_flush(*file);
    tov_close(file);
    return written;
}

struct MotionLine {
    std::vector<std::string> files;  // SEQ.TOV, OUT_PRED.TOV, OUT_DIFF.TOV, OUT_DFD.TOV
    std::string vectors;
    int block = 8;
    int steps = 0;
};

// Read as a whole number first, so that "08" is 8; the refusal names no text.
Result<void> read_block(MotionLine& line, std::string_view text) {
    auto block = parse_integer("block", text, 4, 16);
    if (!block || (*block != 4 && *block != 8 && *block != 16)) return Failure{"--block must be 4, 8 or 16"};
    line.block = int(*block);
    return {};
}

const CommandLine<MotionLine> motion_line{"motion", &MotionLine::files, {
    count_files<MotionLine>(4, 4, "expected SEQ.TOV, OUT_PRED.TOV, OUT_DIFF.TOV and OUT_DFD.TOV"),
    text_option("vectors", &MotionLine::vectors, "--vectors is needed"),
    option<MotionLine>("block", OptionKind::value, read_block),
    integer_option("frames", &MotionLine::steps, 1, 99, "--frames is needed"),
}};

int run_motion(const MotionLine& line) {
    const std::string& sequence_path = line.files[0];
    TovHandle sequence = tov_open(sequence_path);
    if (!sequence) return report_failure("motion", sequence_path + ": cannot open it: " + tov_open_failure(sequence_path));
    const auto frame = tov_image_size(*sequence, line.steps + 1);
    if (!frame) return report_failure("motion", sequence_path + ": " + frame.error());
    TovHandle vectors = tov_open(line.vectors);
    if (!vectors)
        return report_failure("motion", line.vectors + ": cannot open it: " + tov_open_failure(line.vectors));
    if (!vector_file_fits(*vectors, *frame, line.block))
        return report_failure("motion", line.vectors + ": its rows are narrower than the frame's block columns");

    const int n = line.steps;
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
        compute_motion_step(frames, *frame, line.block, k, *vectors, horizontal, vertical, identity, out);
        const std::span<const std::uint8_t> all(frames);
        const MotionSums step = motion_step_sums(all.subspan(at, size), out.prediction, all.subspan(at + size, size));
        run += step;
        std::printf("%d %s\n", k, motion_figures_columns(motion_figures(step)).c_str());
    }
    std::printf("all %s\n", motion_figures_columns(motion_figures(run)).c_str());
    const struct {
        const std::string& path;
        const std::vector<std::uint8_t>& pixels;
    } outputs[] = {{line.files[1], predictions}, {line.files[2], differences}, {line.files[3], displaced}};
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
    motion_line.options(),
    read_then_run<motion_line, run_motion>,
};
