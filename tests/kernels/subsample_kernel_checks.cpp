// The subsampling filter's kernels, on the prefilters and factors the coder
// uses; halves put each output's lines at one grey and a half, so that its
// sum lands within rounding of where the truncation decides.
#include <algorithm>
#include <array>

#include "kernel_check.h"
#include "prefilter.h"
#include "subsample_kernels.h"

namespace {

using namespace subsample_detail;

// Builds calls of the five subsampling kernels that can run on either the plain or the AVX2 path.
// A factory takes a shape, picks the factor or taps the kernel needs, fills a state struct with
// inputs and output buffers of that length and offset, and moves it into call_on. Two functions go
// with it: one runs the kernel that table_on picks for a path, the other names the buffers to
// compare. Timed shapes take fixed parameters, the others draw them at random.
// subsample_kernel_table registers the factories with their lengths.
struct FilterState {
    std::vector<double> h;
    std::vector<Padded<double>> lines;  // 2 half + 1, the centre at half
    Padded<std::uint8_t> out;
};

std::unique_ptr<KernelCall> filter_call(const CallShape& shape, Random& random) {
    // The counts are odd, so that a centre line exists, and 31 is the most the pointer array in
    // the runner below can hold.
    const int taps = shape.timed ? 21 : random.pick({1, 3, 5, 7, 11, 15, 21, 31});
    const int c = shape.timed ? 2 : random.pick({2, 3, 4, 8});
    FilterState s;
    s.h = design_prefilter(taps, 0.5 / c,
                           shape.timed ? PrefilterWindow::hamming
                                       : random.pick({PrefilterWindow::rectangular, PrefilterWindow::triangular,
                                                      PrefilterWindow::hamming}));
    // Halves: every line of an output at one grey and a half. The filter's
    // gain is 1, so the sum plus 0.5 lies within rounding of a whole number,
    // and the truncation shows any other order of the operations.
    std::vector<std::uint8_t> greys(shape.length), flat(shape.length);
    // Filled once, outside the loop, so that output o gets the same grey from each of the lines.
    fill_bytes(flat, Fill::random, random);
    for (int k = 0; k < taps; ++k) {
        Padded<double> line(shape.length, shape.offset);
        fill_bytes(greys, shape.fill, random);
        // The cap at 254 keeps the result a byte: 254.5 plus the rounding 0.5 is 255, where 255.5
        // would give 256.
        for (std::size_t o = 0; o < shape.length; ++o)
            line[o] = shape.fill == Fill::halves ? std::min(flat[o], std::uint8_t(254)) + 0.5 : double(greys[o]);
        s.lines.push_back(std::move(line));
    }
    s.out = Padded<std::uint8_t>(shape.length, shape.offset);
    return call_on(
        std::move(s),
        [](FilterState& state, Path path) {
            std::array<const double*, 31> lines{};  // the longest prefilter's
            // The pointers are gathered from the state handed in, since the state has been moved
            // since it was built. With fewer than 31 taps the rest stay null.
            for (std::size_t k = 0; k < state.lines.size(); ++k) lines[k] = state.lines[k].data();
            // The second argument is the index of the last coefficient, not their number: 20 for
            // 21 taps.
            table_on(path, plain_kernels, avx2_kernels)
                .filter_outputs(lines.data(), int(state.h.size()) - 1, state.h.data(), int(state.out.size()),
                                state.out.data());
        },
        [](const FilterState& state, Outputs& out) { out.add("outputs", state.out); });
}

// Rounds up: 67 columns at factor 3 give (67 + 2) / 3 = 23, and no columns give 0.
std::size_t kept(std::size_t columns, int c) { return (columns + std::size_t(c) - 1) / std::size_t(c); }

struct PhaseState {
    Padded<std::uint8_t> row;
    int c, phase;
    Padded<double> line, odd;  // odd: the second phase of fill_two_phases
};

// The lines are sized for phase 0, whatever the phase. With 67 columns, factor 3 and phase 2, the
// columns 2 to 65 are 22, yet the line has 23 places, so the kernel is told both lengths.
PhaseState phase_state(const CallShape& shape, Random& random, int c, int phase) {
    PhaseState s{Padded<std::uint8_t>(shape.length, shape.offset), c, phase,
                 Padded<double>(kept(shape.length, c), shape.offset), Padded<double>(kept(shape.length, c), shape.offset)};
    fill_bytes(s.row.values(), shape.fill, random);
    return s;
}

// Shared by both phase checks; fill_phase is not handed the odd line.
void phase_outputs(const PhaseState& s, Outputs& out) {
    out.add("line", s.line);
    out.add("odd line", s.odd);
}

std::unique_ptr<KernelCall> fill_phase_call(const CallShape& shape, Random& random) {
    const int c = shape.timed ? 3 : random.pick({2, 3, 4, 5, 8, 16, 32});
    // The phase is drawn after the factor because it must stay below it.
    return call_on(
        phase_state(shape, random, c, shape.timed ? 1 : random.integer(0, c - 1)),
        [](PhaseState& s, Path path) {
            table_on(path, plain_kernels, avx2_kernels)
                .fill_phase(s.row.data(), int(s.row.size()), s.c, s.phase, int(s.line.size()), s.line.data());
        },
        phase_outputs);
}

std::unique_ptr<KernelCall> fill_two_phases_call(const CallShape& shape, Random& random) {
    return call_on(
        phase_state(shape, random, 2, 0),
        [](PhaseState& s, Path path) {
            table_on(path, plain_kernels, avx2_kernels)
                .fill_two_phases(s.row.data(), int(s.row.size()), int(s.line.size()), s.line.data(), s.odd.data());
        },
        phase_outputs);
}

struct SpreadState {
    Padded<std::uint8_t> samples;
    int c;
    Padded<std::uint8_t> row;
};

std::unique_ptr<KernelCall> spread_call(const CallShape& shape, Random& random) {
    const int c = shape.timed ? 2 : random.pick({2, 3, 4, 5, 7, 8, 9, 16, 32});
    // Here the shape's length is that of the output row: 67 columns at factor 4 need 17 samples.
    SpreadState s{Padded<std::uint8_t>(kept(shape.length, c), shape.offset), c, Padded<std::uint8_t>(shape.length, shape.offset)};
    fill_bytes(s.samples.values(), shape.fill, random);
    return call_on(
        std::move(s),
        [](SpreadState& state, Path path) {
            table_on(path, plain_kernels, avx2_kernels)
                .spread(state.samples.data(), int(state.row.size()), state.c, state.row.data());
        },
        [](const SpreadState& state, Outputs& out) { out.add("row", state.row); });
}

struct WidenState {
    Padded<std::uint8_t> bytes;
    Padded<double> line;
};

std::unique_ptr<KernelCall> widen_call(const CallShape& shape, Random& random) {
    WidenState s{Padded<std::uint8_t>(shape.length, shape.offset), Padded<double>(shape.length, shape.offset)};
    fill_bytes(s.bytes.values(), shape.fill, random);
    return call_on(
        std::move(s),
        [](WidenState& state, Path path) {
            table_on(path, plain_kernels, avx2_kernels).widen(state.bytes.data(), int(state.bytes.size()), state.line.data());
        },
        [](const WidenState& state, Outputs& out) { out.add("line", state.line); });
}

}  // namespace

KernelTable subsample_kernel_table() {
    // The labels repeat the fixed parameters of the timed branches above, so the two must change
    // together. Length 0 is among those checked.
    return kernel_table("subsample", plain_kernels, avx2_kernels, kernels,
                        {{"filter_outputs", lengths_through(0, 67), true, 2048, "2048 outputs, 21 taps", filter_call},
                         {"fill_phase", lengths_through(0, 67), true, 4096, "4096 columns, factor 3", fill_phase_call},
                         {"fill_two_phases", lengths_through(0, 67), true, 4096, "4096 columns", fill_two_phases_call},
                         {"spread", lengths_through(0, 67), true, 4096, "4096 columns, factor 2", spread_call},
                         {"widen", lengths_through(0, 67), true, 4096, "4096 values", widen_call}});
}
