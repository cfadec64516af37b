// tovtool vectors: the block-matching searches that make the motion demo's
// vector files, from a shell, with what the vectors gain per step.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "motion_search.h"
#include "subcommands.h"
#include "tool_support.h"
#include "tov_file.h"
#include "vector_file.h"

namespace {

struct VectorsLine {
    std::vector<std::string> files;  // SEQ.TOV, OUT.TOV
    SearchMethod method = SearchMethod::brute_force;
    // Zeros are only placeholders: the table demands both options, so neither reaches the search.
    int range = 0, block = 0;
    int frames = 0;  // the number of frames to search, 0 for all the file holds
};

constexpr Choice<SearchMethod> methods[] = {{"brute", SearchMethod::brute_force},
                                            {"one-at-a-time", SearchMethod::one_at_a_time},
                                            {"n-step", SearchMethod::n_step}};
constexpr Choice<int> blocks[] = {{"4", 4}, {"8", 8}, {"16", 16}};

// The range's bounds follow the method, read before it.
Result<void> read_range(VectorsLine& line, std::string_view text) {
    // For n-step the number counts halving steps, so 4 already reaches 2^4 - 1 = 15 pixels; for
    // the other methods it is the displacement itself.
    const bool steps = line.method == SearchMethod::n_step;
    auto value = parse_integer("range", text, 1, steps ? 4 : 10);
    if (!value)
        return Failure{std::string("--range must be a whole number from 1 to ") +
                       (steps ? "4 (the number of steps of n-step)" : "10 (the largest displacement)") + ", not '" +
                       std::string(text) + "'"};
    line.range = int(*value);
    return {};
}

// --frames N searches frames 0..N.
Result<void> read_frames(VectorsLine& line, std::string_view text) {
    auto last = parse_integer("frames", text, 1, 99);
    if (!last) return Failure{last.error()};
    // N is the last frame's index, so --frames 3 means 4 frames and 3 steps. The stored count is
    // at least 2, which leaves 0 free to mean that the option was not given.
    line.frames = int(*last) + 1;
    return {};
}

// The method entry stands before range because read_range looks at line.method. Read the other way
// round, it would see the brute_force default and apply the wrong bound to n-step.
const CommandLine<VectorsLine> vectors_line{"vectors", &VectorsLine::files, {
    count_files<VectorsLine>(2, 2, "expected SEQ.TOV and OUT.TOV"),
    choice_option("method", &VectorsLine::method, methods, "--method is needed"),
    option<VectorsLine>("range", OptionKind::value, read_range, "--range is needed"),
    choice_option("block", &VectorsLine::block, blocks, "--block is needed"),
    option<VectorsLine>("frames", OptionKind::value, read_frames),
}};

// The whole frames after the header, by the file's length.
long long whole_frames(const TovFile& file, ImageSize frame) {
    struct stat status {};
    // A file that cannot be examined, or is shorter than its header, counts as 0 frames, which the
    // caller reports as too few.
    if (::fstat(::fileno(file.stream.get()), &status) != 0 || status.st_size < off_t(tov_header_size)) return 0;
    // Integer division drops a partial last frame: 25000 bytes after the header make 2 frames of
    // 100 x 100. The frame must have at least one pixel.
    return (status.st_size - off_t(tov_header_size)) / (long long)frame.pixels();
}

double per_pixel(std::uint64_t sad, ImageSize frame) { return double(sad) / double(frame.pixels()); }

int run_vectors(const VectorsLine& line) {
    const std::span<const std::string> files(line.files);
    // This subcommand does not go through code_tool_image, so it makes the check itself, before
    // the sequence is opened.
    if (auto apart = outputs_apart_from_inputs(files.first(1), files.subspan(1)); !apart)
        return report_failure("vectors", apart.error());
    const SearchSettings settings{line.method, line.block, line.range};

    const std::string& sequence_path = line.files[0];
    auto sequence = tov_open(sequence_path);
    if (!sequence) return report_failure("vectors", tov_plain_words.cannot_open(sequence_path, sequence.error()).text());
    const auto frame = tov_image_size(*sequence);
    if (!frame) return report_failure("vectors", sequence_path + ": " + frame.error());
    long long count = line.frames;
    if (count == 0) {
        count = whole_frames(*sequence, *frame);
        // Each step needs a pair of neighbouring frames, so a single frame gives nothing to
        // search.
        if (count < 2)
            return report_failure("vectors", sequence_path + ": it holds " + std::to_string(count) + " whole frame" +
                                                 (count == 1 ? "" : "s") + " of " + std::to_string(frame->columns) +
                                                 " x " + std::to_string(frame->rows) +
                                                 "; a motion search needs at least 2");
    }
    // Asks for the size again with the frame count, so that a refusal comes before the buffer is
    // allocated. The minimum is taken in long long, so a very long file cannot overflow the int.
    if (auto backed = tov_image_size(*sequence, int(std::min<long long>(count, tov_max_count))); !backed)
        return report_failure("vectors", sequence_path + ": " + backed.error());
    // One step fewer than frames, 9 for 10 frames, and at most tov_max_count. Further frames in
    // the file are left out.
    const int steps = int(std::min<long long>(count - 1, tov_max_count));
    const int block_columns = block_count(frame->columns, settings.block_size);
    const int block_rows = block_count(frame->rows, settings.block_size);
    // The header itself is not kept. Building it now refuses dimensions it cannot express before
    // the search is run, not after.
    if (auto header = vector_file_header(block_columns, block_rows, steps); !header)
        return report_failure("vectors", header.error());

    const std::size_t size = frame->pixels();
    // Room for one frame more than there are steps; the product is formed in size_t, not int.
    std::vector<std::uint8_t> frames(size * std::size_t(steps + 1));
    // The frames lie one after another, so they are read as a single image of the same width and
    // steps + 1 times the height.
    tov_read_image(*sequence, {frame->columns, frame->rows * (steps + 1)}, frames);  // missing frames read white
    std::vector<VectorField> fields;
    std::printf("# step  SAD/pixel(zero vectors)  SAD/pixel(found vectors)\n");
    for (int k = 0; k < steps; ++k) {
        // Step k pairs frames k and k + 1, so each inner frame serves twice: as the second of one
        // pair and the first of the next. The spans point into frames, which must not be resized
        // during the loop.
        const FramePair pair{std::span(frames).subspan(std::size_t(k) * size, size),
                             std::span(frames).subspan(std::size_t(k + 1) * size, size), frame->columns, frame->rows};
        auto field = search_motion(pair, settings);
        if (!field) return report_failure("vectors", "the search refused the frames");  // the checks above prevent it
        // The baseline for the printed row: both columns come from field_sad on the same pair, so
        // their difference is what the found vectors gain.
        const VectorField zero = zero_vectors(frame->columns, frame->rows, settings.block_size);
        std::printf("%d %.3f %.3f\n", k, per_pixel(field_sad(pair, settings.block_size, zero), *frame),
                    per_pixel(field_sad(pair, settings.block_size, *field), *frame));
        // Moved only after its figure has been printed. The fields stay in step order, which is
        // their order in the file.
        fields.push_back(std::move(*field));
    }
    // The file is written after every step has succeeded, so a failed search leaves OUT.TOV alone.
    // The table has already been printed by then, even if saving fails.
    if (auto saved = save_vector_file(line.files[1], fields); !saved)
        return report_failure("vectors", saved.error());
    return 0;
}

}  // namespace

// For n-step with R = 3 the steps 4, 2 and 1 add up to a reach of 7, while the file name carries
// 2^3 = 8. In TB_8_16 the 8 is a brute-force range and 16 the block size.
const Subcommand vectors_subcommand{
    "vectors",
    "vectors --method brute|one-at-a-time|n-step --range R --block B [--frames N] SEQ.TOV OUT.TOV",
    "search block motion vectors in a sequence and write the vector file the motion demo reads",
    "--method M   brute (every vector within the range), one-at-a-time (one axis at\n"
    "             a time, a pixel at a time) or n-step (halving steps)\n"
    "--range R    the largest displacement, 1..10, for brute and one-at-a-time; the\n"
    "             number of steps, 1..4, for n-step, which reaches 2^R - 1\n"
    "--block B    the block size: 4, 8 or 16\n"
    "--frames N   search frames 0..N, N steps, 1..99 (frames missing from the file\n"
    "             read white); without it, every whole frame the file holds\n"
    "SEQ.TOV's header gives the size of one frame; the frames follow one another.\n"
    "OUT.TOV holds for each step the horizontal components of every block row,\n"
    "then the vertical ones, one signed byte per block. The vector file's name in\n"
    "the demo's motion-vector directory is the first letter of the sequence file's\n"
    "name in upper case, the method's (B, O, N), the range number (for n-step 2^R)\n"
    "and the block size, as in TB_8_16.TOV for trevor.TOV. Prints per step the\n"
    "mean absolute difference per pixel between the frame and its prediction with\n"
    "zero vectors and with the found ones.",
    vectors_line.options(),
    read_then_run<vectors_line, run_vectors>,
};
