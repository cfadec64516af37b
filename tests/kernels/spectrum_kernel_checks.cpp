// The spectrum's kernels: the stages on every power-of-two length the
// squares take, the copies of whole batches on sides that are multiples of
// 16 (any start of the plane or the picture; the buffer is always aligned),
// and the greys, whose halves are magnitudes exactly on a whole grey and just
// below one.
#include <cmath>
#include <numeric>

#include "kernel_check.h"
#include "spectrum_kernels.h"

namespace {

using namespace spectrum_detail;

// Builds the calls that compare the plain and AVX2 spectrum kernels: the stages, the copies
// between a plane or picture and a buffer of lines, and the magnitudes turned into greys. Each
// maker draws a state from the case's generator and hands it to call_on with one function that
// runs the kernel of the asked path and one that names the outputs. The drawn tables and orders
// need not be those of a real transform, as both paths get the same ones.
const std::vector<std::size_t> powers_of_two{1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024};
const std::vector<std::size_t> sides{16, 32, 48, 64, 80, 128};

// Shuffles 0..n-1 by swapping each place, from the last down, with one at or before it. Each index
// stays in the list exactly once, so an order used to address n elements never leaves them.
std::vector<int> permutation(int n, Random& random) {
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    for (int k = n - 1; k > 0; --k) std::swap(order[std::size_t(k)], order[std::size_t(random.integer(0, k))]);
    return order;
}

// Holds n elements of element_floats floats each, and takes no offset, so a misaligned case moves
// the plane or picture but not this buffer.
Padded<float> buffer(int n, Fill fill, Random& random) {
    Padded<float> values(std::size_t(n) * element_floats);
    fill_reals(values.values(), fill, random, -255.0, 255.0);
    return values;
}

struct StagesState {
    Padded<float> buffer;
    std::vector<Twiddle> table;
};

std::unique_ptr<KernelCall> stages_call(const CallShape& shape, Random& random) {
    const int n = int(shape.length);
    // A length of n comes with n - 1 twiddles, so length 1 has an empty table; the max keeps a
    // length of 0 from turning -1 into a huge size.
    StagesState s{buffer(n, shape.fill, random), std::vector<Twiddle>(std::size_t(std::max(n - 1, 0)))};
    for (Twiddle& w : s.table) {
        // A cosine and sine of one angle make a factor of length 1, up to rounding, so multiplying
        // by it does not make the values grow.
        const double angle = random.real(-3.2, 0.0);
        w = {float(std::cos(angle)), float(std::sin(angle))};
    }
    return call_on(
        std::move(s),
        [n](StagesState& state, Path path) {
            table_on(path, plain_kernels, avx2_kernels).stages(state.buffer.data(), n, state.table.data());
        },
        [](const StagesState& state, Outputs& out) { out.add("lines", state.buffer); });
}

// A plane of n x n, the buffer of sixteen lines, the first line's index and
// the order the elements go in.
struct CopyState {
    int n, first;
    Padded<float> plane, lines;
    std::vector<int> reversed;
};

CopyState copy_state(const CallShape& shape, Random& random) {
    const int n = int(shape.length);
    // The first line is at most n - lanes, so a whole batch fits in the plane. The braces evaluate
    // their parts from left to right, which fixes the order of the draws and lets a seed repeat
    // the case.
    CopyState s{n, shape.timed ? 0 : random.integer(0, n - lanes), Padded<float>(std::size_t(n) * std::size_t(n), shape.offset),
                buffer(n, shape.fill, random), permutation(n, random)};
    // The plane's range grows with the side: for n = 16 it is -4080..4080.
    fill_reals(s.plane.values(), shape.fill, random, -255.0 * n, 255.0 * n);
    return s;
}

// Both sides of the copy are compared, whichever way it goes, so a path that writes to its source
// or to elements outside the batch shows up too.
void copy_outputs(const CopyState& s, Outputs& out) {
    out.add("plane", s.plane);
    out.add("lines", s.lines);
}

enum class Copy { rows_in, rows_out, columns_in, columns_out };

// One state serves the four copies; the two that go in also take the order of the elements, the
// two that go out do not.
std::unique_ptr<KernelCall> copy_call(const CallShape& shape, Random& random, Copy copy) {
    return call_on(
        copy_state(shape, random),
        [copy](CopyState& s, Path path) {
            const Kernels& k = table_on(path, plain_kernels, avx2_kernels);
            switch (copy) {
                case Copy::rows_in: k.rows_in(s.plane.data(), s.n, s.first, s.reversed.data(), s.lines.data()); break;
                case Copy::rows_out: k.rows_out(s.lines.data(), s.n, s.first, s.plane.data()); break;
                case Copy::columns_in: k.columns_in(s.plane.data(), s.n, s.first, s.reversed.data(), s.lines.data()); break;
                case Copy::columns_out: k.columns_out(s.lines.data(), s.n, s.first, s.plane.data()); break;
            }
        },
        copy_outputs);
}

struct PixelState {
    int n, stride, first;
    Padded<std::uint8_t> square;
    Padded<float> lines;
    std::vector<int> reversed;
};

std::unique_ptr<KernelCall> pixel_columns_call(const CallShape& shape, Random& random) {
    // A stride wider than the side leaves bytes between the rows: with n = 16 and stride 19, row 1
    // starts at byte 19, and a path that stepped by 16 would read other pixels.
    const int n = int(shape.length), stride = n + (shape.timed ? 0 : random.integer(0, 7));
    PixelState s{n, stride, shape.timed ? 0 : random.integer(0, n - lanes),
                 Padded<std::uint8_t>(std::size_t(n) * std::size_t(stride), shape.offset), buffer(n, shape.fill, random),
                 permutation(n, random)};
    fill_bytes(s.square.values(), shape.fill, random);
    return call_on(
        std::move(s),
        [](PixelState& state, Path path) {
            table_on(path, plain_kernels, avx2_kernels)
                .pixel_columns_in(state.square.data(), state.stride, state.n, state.first, state.reversed.data(),
                                  state.lines.data());
        },
        [](const PixelState& state, Outputs& out) { out.add("lines", state.lines); });
}

struct GreyState {
    int n;
    Padded<float> re, im;
    Padded<std::uint8_t> greys;
};

std::unique_ptr<KernelCall> magnitudes_call(const CallShape& shape, Random& random) {
    const int n = shape.timed ? 1024 : random.pick({1, 2, 16, 256, 4096});
    GreyState s{n, Padded<float>(shape.length, shape.offset), Padded<float>(shape.length, shape.offset),
                Padded<std::uint8_t>(shape.length, shape.offset)};
    // Reaches past 255 n, so that some magnitudes lie above the greatest grey: for n = 16 up to
    // 4800 in each part, against 4080.
    const double reach = 300.0 * n;
    switch (shape.fill) {
        case Fill::random:
        case Fill::zeros:
            fill_reals(s.re.values(), shape.fill, random, -reach, reach);
            fill_reals(s.im.values(), shape.fill, random, -reach, reach);
            break;
        case Fill::highest:
            // With the imaginary part zero the magnitude is the real part alone, at most 255 n.
            fill_reals(s.re.values(), shape.fill, random, 0.0, 255.0 * n);
            fill_reals(s.im.values(), Fill::zeros, random, 0.0, 0.0);
            break;
        case Fill::extremes:
            // These values fit in a float but their squares, up to 1e76, do not, so the paths must
            // also agree where a square in single precision becomes infinite.
            fill_reals(s.re.values(), shape.fill, random, -1e38, 1e38);
            fill_reals(s.im.values(), shape.fill, random, -1e38, 1e38);
            break;
        case Fill::halves:
            // On a whole grey k (k n, or a 3-4-5 triangle of 5 k), or just below.
            for (std::size_t i = 0; i < shape.length; ++i) {
                const float k = float(random.integer(0, 300)) * float(n);
                switch (random.integer(0, 3)) {
                    case 0: s.re[i] = k, s.im[i] = 0.0f; break;
                    case 1: s.re[i] = 0.0f, s.im[i] = -k; break;
                    // A draw of 5 with n = 16 gives k = 80, parts 48 and 64, and the magnitude 80
                    // again.
                    case 2: s.re[i] = 3.0f * k / 5.0f, s.im[i] = 4.0f * k / 5.0f; break;
                    // Moves one float towards zero; a k of 0 stays 0.
                    default: s.re[i] = std::nextafter(k, 0.0f), s.im[i] = 0.0f; break;
                }
            }
            break;
    }
    return call_on(
        std::move(s),
        [](GreyState& state, Path path) {
            table_on(path, plain_kernels, avx2_kernels)
                .magnitudes(state.re.data(), state.im.data(), int(state.re.size()), state.n, state.greys.data());
        },
        [](const GreyState& state, Outputs& out) { out.add("greys", state.greys); });
}

KernelCheck copy_check(const char* name, Copy copy) {
    // The lambda holds its own copy of the enum value, as it is called long after this function
    // has returned.
    return {name, sides, true, 1024, "16 lines of 1024 points",
            [copy](const CallShape& shape, Random& random) { return copy_call(shape, random, copy); }, false};
}

}  // namespace

KernelTable spectrum_kernel_table() {
    // The stages are not marked for misaligned starts, so they run at offset 0 alone.
    return kernel_table("spectrum", plain_kernels, avx2_kernels, kernels,
                        {{"stages", powers_of_two, false, 1024, "16 lines of 1024 points", stages_call},
                         copy_check("rows_in", Copy::rows_in), copy_check("rows_out", Copy::rows_out),
                         copy_check("columns_in", Copy::columns_in), copy_check("columns_out", Copy::columns_out),
                         {"pixel_columns_in", sides, true, 1024, "16 columns of 1024 pixels", pixel_columns_call, false},
                         {"magnitudes", lengths_through(0, 67), true, 1024, "1024 values", magnitudes_call}});
}
