// A short sequence and a vector file from the input, and every motion step
// of it compared with a pixel-by-pixel reading of the step's definition.
//
// Input: C - 1 and R - 1 (each mod 64), the block size (4, 8, 16), the
// number of steps - 1 (mod 4), the table (identity, 128-grey display, or an
// XOR table that no SIMD lane takes), the vector file's column count (16
// bits mod 1024) and row count (16 bits), the 16-bit length of its pixel
// bytes, those bytes, and then the bytes of the frames, repeated as often as
// the frames need.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "cpu_features.h"
#include "fuzz_support.h"
#include "motion_step.h"
#include "tov_file.h"
#include "vector_file.h"

namespace {

struct VectorBytes {
    int columns = 0;
    std::span<const std::uint8_t> pixels;  // after the header; the file ends with them
    // Component (row, column) as the file gives it: 255, that is -1, past its end.
    int at(std::uint64_t row, std::uint64_t column) const {
        const std::uint64_t offset = row * std::uint64_t(columns) + column;
        return std::int8_t(offset < pixels.size() ? pixels[offset] : 255);
    }
};

struct Sequence {
    ImageSize frame;
    int block = 0;
    int steps = 0;
    std::vector<std::uint8_t> frames;  // steps + 1 frames
};

std::uint8_t clipped(int difference) { return std::uint8_t(128 + std::clamp(difference, -128, 127)); }

GreyTable chosen_table(std::uint8_t choice) {
    if (choice % 3 == 0) return identity_grey_table();
    if (choice % 3 == 1) return display_grey_table();
    GreyTable table{};
    for (int v = 0; v < 256; ++v) table[std::size_t(v)] = std::uint8_t(v ^ (choice | 1));
    return table;
}

struct Images {
    std::vector<std::uint8_t> prediction, difference, displaced, shown;
    explicit Images(std::size_t n) : prediction(n), difference(n), displaced(n), shown(n) {}
};

Images reference_step(const Sequence& s, int k, const VectorBytes& vectors, const GreyTable& table) {
    const int C = s.frame.columns, R = s.frame.rows, b = s.block, B = block_rows(s.frame, b);
    const std::size_t n = s.frame.pixels();
    const std::uint8_t* earlier = s.frames.data() + std::size_t(k) * n;
    const std::uint8_t* later = earlier + n;
    Images images(n);
    for (int y = 0; y < R; ++y)
        for (int x = 0; x < C; ++x) {
            const std::uint64_t first = 2 * std::uint64_t(k) * std::uint64_t(B);
            const int dx = vectors.at(first + std::uint64_t(y / b), std::uint64_t(x / b));
            const int dy = vectors.at(first + std::uint64_t(B + y / b), std::uint64_t(x / b));
            const int sx = std::clamp(x + dx, 0, C - 1), sy = std::clamp(y + dy, 0, R - 1);
            const std::size_t p = std::size_t(y) * std::size_t(C) + std::size_t(x);
            const int predicted = earlier[std::size_t(sy) * std::size_t(C) + std::size_t(sx)];
            images.prediction[p] = table[std::size_t(predicted)];
            images.displaced[p] = table[clipped(predicted - later[p])];
            images.difference[p] = table[clipped(earlier[p] - later[p])];
            images.shown[p] = table[earlier[p]];
        }
    return images;
}

void check_read_vector_step(TovFile& file, const Sequence& s, int k, const VectorBytes& vectors) {
    const int B = block_rows(s.frame, s.block);
    const VectorField field = read_vector_step(file, k, B);
    fuzz_check(field.block_columns == vectors.columns && field.block_rows == B, "a step's field has the file's width");
    const std::uint64_t first = 2 * std::uint64_t(k) * std::uint64_t(B);
    for (int j = 0; j < B; ++j)
        for (int i = 0; i < vectors.columns; ++i) {
            const MotionVector v = field.at(i, j);
            fuzz_check(v.dx == vectors.at(first + std::uint64_t(j), std::uint64_t(i)) &&
                           v.dy == vectors.at(first + std::uint64_t(B + j), std::uint64_t(i)),
                       "read_vector_step gives the file's signed bytes");
        }
}

// predict_block_row on its own, block row by block row, with the vectors
// the reference reads.
void check_block_rows(const Sequence& s, int k, const VectorBytes& vectors, const GreyTable& table,
                      const Images& expected) {
    const int W = block_columns(s.frame, s.block), B = block_rows(s.frame, s.block);
    const std::size_t n = s.frame.pixels();
    const auto earlier = std::span(s.frames).subspan(std::size_t(k) * n, n), later = std::span(s.frames).subspan((k + 1) * n, n);
    Images images(n);
    std::vector<std::int8_t> dx(static_cast<std::size_t>(W)), dy(static_cast<std::size_t>(W));
    for (int j = 0; j < B; ++j) {
        const std::uint64_t first = 2 * std::uint64_t(k) * std::uint64_t(B);
        for (int i = 0; i < W; ++i) {
            dx[std::size_t(i)] = std::int8_t(vectors.at(first + std::uint64_t(j), std::uint64_t(i)));
            dy[std::size_t(i)] = std::int8_t(vectors.at(first + std::uint64_t(B + j), std::uint64_t(i)));
        }
        predict_block_row(earlier, later, s.frame, s.block, j, dx, dy, table, images.prediction, images.displaced);
    }
    fuzz_check(images.prediction == expected.prediction, "predict_block_row predicts as defined");
    fuzz_check(images.displaced == expected.displaced, "predict_block_row's displaced difference is as defined");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryFile vector_file;
    ByteReader reader(std::span(data, size));
    Sequence s;
    s.frame = {1 + reader.byte() % 64, 1 + reader.byte() % 64};
    s.block = std::array{4, 8, 16}[reader.byte() % 3];
    s.steps = 1 + reader.byte() % 4;
    const GreyTable table = chosen_table(reader.byte());
    // Widths beyond 1023 add nothing that narrower ones lack but time.
    const int vector_columns = reader.word() % 1024, vector_rows = reader.word();
    const auto vector_pixels = reader.take(reader.word());
    const auto frame_bytes = reader.rest();

    const std::size_t n = s.frame.pixels();
    s.frames.resize(n * std::size_t(s.steps + 1), 255);
    if (!frame_bytes.empty())
        for (std::size_t i = 0; i < s.frames.size(); ++i) s.frames[i] = frame_bytes[i % frame_bytes.size()];

    std::vector<std::uint8_t> file_bytes(tov_header_size);
    file_bytes[41] = std::uint8_t(vector_columns & 0xFF);
    file_bytes[42] = std::uint8_t(vector_columns >> 8);
    file_bytes[43] = std::uint8_t(vector_rows & 0xFF);
    file_bytes[44] = std::uint8_t(vector_rows >> 8);
    file_bytes.insert(file_bytes.end(), vector_pixels.begin(), vector_pixels.end());
    vector_file.assign(file_bytes);
    auto vectors = tov_open(vector_file.path());
    fuzz_check(bool(vectors), "a vector file with a whole header opens");
    const VectorBytes model{vector_columns, vector_pixels};

    const bool fits = vector_file_fits(*vectors, s.frame, s.block);
    fuzz_check(fits == (vector_columns >= block_columns(s.frame, s.block)), "a file fits when its rows are wide enough");
    for (int k = 0; k < s.steps; ++k) check_read_vector_step(*vectors, s, k, model);
    if (!fits) return 0;

    // Row buffers as the callers size them: the frame's width or the file's.
    const std::size_t row_bytes = std::max<std::size_t>(std::size_t(s.frame.columns), std::size_t(vector_columns));
    std::vector<std::uint8_t> horizontal(row_bytes), vertical(row_bytes);
    for (int k = 0; k < s.steps; ++k) {
        const Images expected = reference_step(s, k, model, table);
        // On the processor's own path and on the plain one.
        for (bool plain : {false, true}) {
            const ForcedPlainPath path(plain);
            Images images(n);
            compute_motion_step(s.frames, s.frame, s.block, k, *vectors, horizontal, vertical, table,
                                {images.prediction, images.difference, images.displaced, images.shown});
            fuzz_check(images.prediction == expected.prediction, "the prediction is as defined");
            fuzz_check(images.difference == expected.difference, "the difference is as defined");
            fuzz_check(images.displaced == expected.displaced, "the displaced difference is as defined");
            fuzz_check(images.shown == expected.shown, "the shown frame is frame k through the table");
            check_block_rows(s, k, model, table, expected);
        }
    }
    return 0;
}
