// tovtool motion: the motion demo's prediction and differences from a shell,
// written as sequences of grey values, with the gain of motion compensation
// per step and for the whole run.
#include <algorithm>
#include <span>
#include <cstdio>
#include <string>
#include <vector>

#include "motion_figures.h"
#include "motion_step.h"
#include "subcommands.h"
#include "tool_pipeline.h"
#include "tool_support.h"
#include "tov_file.h"

namespace {

// Predicts each frame of a sequence from the one before it with block vectors, and writes the
// predictions and two kinds of difference as three sequences. motion_line fills a MotionLine;
// run_motion checks the output paths against both inputs and passes code_tool_image a lambda that
// works on the loaded sequence. The lambda runs the steps in order, prints a row of figures after
// each and adds their sums into a total for the last line. The figures are therefore printed
// before its pictures are handed back.
struct MotionLine {
    std::vector<std::string> files;  // SEQ.TOV, OUT_PRED.TOV, OUT_DIFF.TOV, OUT_DFD.TOV
    std::string vectors;
    int block = 8;
    int steps = 0;
};

// Read as a whole number first, so that "08" is 8; the refusal names no text.
Result<void> read_block(MotionLine& line, std::string_view text) {
    auto block = parse_integer("block", text, 4, 16);
    // The range alone would let 5 or 12 through, so the three sizes are tested as well.
    if (!block || (*block != 4 && *block != 8 && *block != 16)) return Failure{"--block must be 4, 8 or 16"};
    line.block = int(*block);
    return {};
}

// The steps run in this order and the first refusal ends the reading, so a wrong number of files
// is reported before a missing --vectors.
const CommandLine<MotionLine> motion_line{"motion", &MotionLine::files, {
    count_files<MotionLine>(4, 4, "expected SEQ.TOV, OUT_PRED.TOV, OUT_DIFF.TOV and OUT_DFD.TOV"),
    text_option("vectors", &MotionLine::vectors, "--vectors is needed"),
    option<MotionLine>("block", OptionKind::value, read_block),
    integer_option("frames", &MotionLine::steps, 1, 99, "--frames is needed"),
}};

int run_motion(const MotionLine& line) {
    // The vector file is an input as much as the sequence is, so no output may name either of
    // them.
    const std::vector<std::string> inputs = {line.files[0], line.vectors};
    if (auto apart = outputs_apart_from_inputs(inputs, std::span(line.files).subspan(1)); !apart)
        return report_failure("motion", apart.error());
    const int n = line.steps;
    auto predict = [&](TovImage& sequence) -> Result<CodedImages> {
        auto vectors = tov_open(line.vectors);
        if (!vectors) return tov_plain_words.cannot_open(line.vectors, vectors.error());
        const ImageSize frame = sequence.size;
        // Checked before any buffer is made or row printed. A frame of 200 columns in blocks of 8,
        // for instance, has 25 block columns.
        if (!vector_file_fits(*vectors, frame, line.block))
            return Failure{line.vectors + ": its rows are narrower than the frame's block columns"};
        const std::size_t size = frame.pixels();
        const std::vector<std::uint8_t>& frames = sequence.pixels;  // missing frames read white
        // Each of the three results holds n frames; shown is a single frame that every step is
        // given again and that is not returned.
        std::vector<std::uint8_t> predictions(size * std::size_t(n)), differences(predictions.size()),
            displaced(predictions.size()), shown(size);
        // A row of the vector file may be wider than a row of the frame, so the row buffers take
        // the larger of the two widths.
        const std::size_t row_bytes = std::max<std::size_t>(std::size_t(frame.columns), tov_columns(*vectors));
        std::vector<std::uint8_t> horizontal(row_bytes), vertical(row_bytes);
        const GreyTable identity = identity_grey_table();
        std::printf("# step  MSE(frame difference)  MSE(displaced difference)  gain/dB\n");
        MotionSums run;
        for (int k = 0; k < n; ++k) {
            // Step k predicts frame k + 1 but fills frame k of the outputs. With 40000 pixels a
            // frame, step 2 writes from 80000 on and compares frame 2 at 80000 with frame 3 at
            // 120000.
            const std::size_t at = std::size_t(k) * size;
            const StepOutputs out{std::span(predictions).subspan(at, size), std::span(differences).subspan(at, size),
                                  std::span(displaced).subspan(at, size), shown};
            compute_motion_step(frames, frame, line.block, k, *vectors, horizontal, vertical, identity, out);
            const std::span<const std::uint8_t> all(frames);
            // The last step, k = n - 1, reads up to (n + 1) * size, which is why n + 1 frames are
            // asked for below.
            const MotionSums step = motion_step_sums(all.subspan(at, size), out.prediction, all.subspan(at + size, size));
            // The sums are added rather than the gains averaged, since a mean of dB values is not
            // the gain of the whole run.
            run += step;
            std::printf("%d %s\n", k, motion_figures_columns(motion_figures(step)).c_str());
        }
        std::printf("all %s\n", motion_figures_columns(motion_figures(run)).c_str());
        // The order must match OUT_PRED, OUT_DIFF and OUT_DFD on the command line.
        return coded_images(std::move(predictions), std::move(differences), std::move(displaced));
    };
    // The outputs hold N frames each under the sequence's header.
    auto written = code_tool_image(line.files[0], std::span(line.files).subspan(1), predict, n + 1);
    if (!written) return report_failure("motion", written.error());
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
