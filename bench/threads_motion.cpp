// The motion search and the motion step on 4096 x 4096 frames, as
// threads_bench times them: the full search over +-8 with 8 x 8 blocks, and
// one step (prediction, frame difference, displaced difference and their
// sums) with vectors of -8..8 from a file.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "motion_figures.h"
#include "motion_search.h"
#include "motion_step.h"
#include "threads_case.h"
#include "tov_file.h"

namespace {

constexpr int side = 4096;
constexpr int block = 8;
constexpr std::size_t pixels = std::size_t(side) * std::size_t(side);

// Frames 0 and 1: the picture and the same picture moved by (3, 2).
const std::vector<std::uint8_t>& two_frames() {
    static const std::vector<std::uint8_t> frames = [] {
        const std::vector<std::uint8_t>& picture = thread_case_picture(side + 3, side + 2);
        const std::size_t stride = std::size_t(side + 3);
        std::vector<std::uint8_t> both(2 * pixels);
        for (std::size_t y = 0; y < std::size_t(side); ++y)
            for (std::size_t x = 0; x < std::size_t(side); ++x) {
                both[y * side + x] = picture[y * stride + x];
                both[pixels + y * side + x] = picture[(y + 2) * stride + x + 3];
            }
        return both;
    }();
    return frames;
}

void append_count(std::vector<std::uint8_t>& bytes, std::uint64_t count) {
    for (int b = 0; b < 8; ++b) bytes.push_back(std::uint8_t(count >> (8 * b)));
}

std::vector<std::uint8_t> full_search() {
    const std::vector<std::uint8_t>& frames = two_frames();
    const FramePair pair{std::span(frames).first(pixels), std::span(frames).subspan(pixels), side, side};
    const auto field = search_motion(pair, {SearchMethod::brute_force, block, 8});
    std::vector<std::uint8_t> bytes;
    if (!field) return bytes;
    bytes.reserve(2 * field->vectors.size());
    for (const MotionVector& v : field->vectors) {
        bytes.push_back(std::uint8_t(std::int8_t(v.dx)));
        bytes.push_back(std::uint8_t(std::int8_t(v.dy)));
    }
    return bytes;
}

// A vector file of one step, vectors varying from block to block, removed
// when the program ends.
struct VectorFile {
    std::string path;
    VectorFile() {
        char name[] = "/tmp/threads_motionXXXXXX";
        const int descriptor = mkstemp(name);
        if (descriptor >= 0) ::close(descriptor);
        path = name;
        const int columns = side / block, rows = side / block;
        auto file = tov_create(path, tov_header_for({columns, 2 * rows}));
        std::vector<std::uint8_t> row(static_cast<std::size_t>(columns));
        for (int r = 0; r < 2 * rows; ++r) {
            for (int i = 0; i < columns; ++i) row[std::size_t(i)] = std::uint8_t(std::int8_t((r * 7 + i * 3) % 17 - 8));
            tov_write_row(*file, std::uint32_t(r), row);
        }
        (void)tov_finish(*file);
    }
    ~VectorFile() { std::remove(path.c_str()); }
};

// The step's four frames one after another, then its sums, into `bytes`.
void step_into(std::vector<std::uint8_t>& bytes) {
    static const VectorFile vector_file;
    auto vectors = tov_open(vector_file.path);
    const std::vector<std::uint8_t>& frames = two_frames();
    bytes.reserve(4 * pixels + 24);
    bytes.resize(4 * pixels);
    const std::span<std::uint8_t> out(bytes);
    const StepOutputs outputs{out.first(pixels), out.subspan(pixels, pixels), out.subspan(2 * pixels, pixels),
                              out.subspan(3 * pixels, pixels)};
    std::vector<std::uint8_t> horizontal(side), vertical(side);
    compute_motion_step(frames, {side, side}, block, 0, *vectors, horizontal, vertical, identity_grey_table(), outputs);
    tov_close(*vectors);
    const std::span<const std::uint8_t> all(frames);
    const MotionSums sums = motion_step_sums(all.first(pixels), outputs.prediction, all.subspan(pixels, pixels));
    append_count(bytes, sums.frame_difference);
    append_count(bytes, sums.displaced_difference);
    append_count(bytes, sums.pixels);
}

const bool registered_search = register_thread_case({"motion full search", "4096²", 8.0, full_search});
const bool registered_step = register_thread_case_into("motion step", "4096²", 8.0, step_into);

}  // namespace
