#include "motion_search.h"

#include "parallel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The SAD of two width x height areas whose rows lie `a_stride` and
// `b_stride` bytes apart. Integer sums, so every way of adding them up agrees.
std::uint32_t area_sad(const std::uint8_t* a, std::size_t a_stride, const std::uint8_t* b, std::size_t b_stride,
                       int width, int height) {
    std::uint32_t sum = 0;
#if defined(__SSE2__)
    // psadbw adds eight absolute byte differences into each 64-bit half; the
    // bytes that a narrow load leaves zero in both operands add nothing.
    __m128i wide = _mm_setzero_si128();
    for (int y = 0; y < height; ++y, a += a_stride, b += b_stride) {
        int x = 0;
        for (; x + 16 <= width; x += 16)
            wide = _mm_add_epi64(wide, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x)),
                                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x))));
        if (x + 8 <= width) {
            wide = _mm_add_epi64(wide, _mm_sad_epu8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + x)),
                                                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + x))));
            x += 8;
        }
        if (x + 4 <= width) {
            std::int32_t four_a, four_b;
            std::memcpy(&four_a, a + x, 4);
            std::memcpy(&four_b, b + x, 4);
            wide = _mm_add_epi64(wide, _mm_sad_epu8(_mm_cvtsi32_si128(four_a), _mm_cvtsi32_si128(four_b)));
            x += 4;
        }
        for (; x < width; ++x) sum += std::uint32_t(std::abs(int(a[x]) - int(b[x])));
    }
    sum += std::uint32_t(_mm_cvtsi128_si32(wide)) + std::uint32_t(_mm_cvtsi128_si32(_mm_unpackhi_epi64(wide, wide)));
#else
    for (int y = 0; y < height; ++y, a += a_stride, b += b_stride)
        for (int x = 0; x < width; ++x) sum += std::uint32_t(std::abs(int(a[x]) - int(b[x])));
#endif
    return sum;
}

// One block of one frame pair and the costs of its vectors.
struct BlockSearch {
    const FramePair& frames;
    BlockRect block;

    bool inside(MotionVector v) const { return keeps_inside(block, v, frames.columns, frames.rows); }
    std::uint32_t cost(MotionVector v) const { return block_sad(frames, block, v); }
};

// Copies of the block and of the area its candidates cover, each with rows
// that follow one another. Read in place at a row stride of a large power of
// two (4096 columns), the block's rows and a candidate's rows all fall in the
// same few cache sets and push one another out; the copies cost a few bytes
// a candidate's SAD reads many times over. One per chunk of the search.
struct WindowScratch {
    std::vector<std::uint8_t> block, window;
};

// Rows [y, y + height) and columns [x, x + width) of a frame into `to`.
void copy_area(std::span<const std::uint8_t> frame, int columns, int x, int y, int width, int height,
               std::vector<std::uint8_t>& to) {
    to.resize(std::size_t(width) * std::size_t(height));
    for (int r = 0; r < height; ++r)
        std::memcpy(to.data() + std::size_t(r) * std::size_t(width),
                    frame.data() + std::size_t(y + r) * std::size_t(columns) + std::size_t(x), std::size_t(width));
}

MotionVector brute_force(const BlockSearch& search, int range, WindowScratch& scratch) {
    const BlockRect& b = search.block;
    const FramePair& frames = search.frames;
    const int dx_low = std::max(-range, -b.x), dx_high = std::min(range, frames.columns - b.x - b.width);
    const int dy_low = std::max(-range, -b.y), dy_high = std::min(range, frames.rows - b.y - b.height);
    const int window_width = dx_high - dx_low + b.width, window_height = dy_high - dy_low + b.height;
    copy_area(frames.current, frames.columns, b.x, b.y, b.width, b.height, scratch.block);
    copy_area(frames.reference, frames.columns, b.x + dx_low, b.y + dy_low, window_width, window_height,
              scratch.window);
    const std::size_t window_stride = std::size_t(window_width);
    auto cost = [&](int dx, int dy) {
        const std::uint8_t* displaced =
            scratch.window.data() + std::size_t(dy - dy_low) * window_stride + std::size_t(dx - dx_low);
        return area_sad(scratch.block.data(), std::size_t(b.width), displaced, window_stride, b.width, b.height);
    };
    MotionVector best{};
    std::uint32_t best_cost = cost(0, 0);
    for (int dy = dy_low; dy <= dy_high; ++dy)
        for (int dx = dx_low; dx <= dx_high; ++dx) {
            if (dx == 0 && dy == 0) continue;
            const std::uint32_t candidate_cost = cost(dx, dy);
            if (candidate_cost < best_cost) {
                best = {dx, dy};
                best_cost = candidate_cost;
            }
        }
    return best;
}

MotionVector one_at_a_time(const BlockSearch& search, int range) {
    MotionVector v{};
    std::uint32_t cost = search.cost(v);
    auto candidate = [&](MotionVector w) {
        return std::abs(w.dx) <= range && std::abs(w.dy) <= range && search.inside(w);
    };
    // One pass along an axis; true when it moved the vector.
    auto pass = [&](bool horizontal) {
        auto moved = [&](MotionVector from, int by) {
            (horizontal ? from.dx : from.dy) += by;
            return from;
        };
        const MotionVector minus = moved(v, -1), plus = moved(v, +1);
        const bool has_minus = candidate(minus), has_plus = candidate(plus);
        const std::uint32_t minus_cost = has_minus ? search.cost(minus) : 0,
                            plus_cost = has_plus ? search.cost(plus) : 0;
        int direction = 0;
        if (has_minus && minus_cost < cost && (!has_plus || minus_cost <= plus_cost)) {
            direction = -1;
            v = minus;
            cost = minus_cost;
        } else if (has_plus && plus_cost < cost) {
            direction = +1;
            v = plus;
            cost = plus_cost;
        } else {
            return false;
        }
        for (MotionVector next = moved(v, direction); candidate(next); next = moved(v, direction)) {
            const std::uint32_t next_cost = search.cost(next);
            if (next_cost >= cost) break;
            v = next;
            cost = next_cost;
        }
        return true;
    };
    for (int idle = 0, axis = 0; idle < 2; axis ^= 1) idle = pass(axis == 0) ? 0 : idle + 1;
    return v;
}

MotionVector n_step(const BlockSearch& search, int steps) {
    MotionVector v{};
    std::uint32_t cost = search.cost(v);
    for (int step = steps > 0 ? 1 << (steps - 1) : 0; step >= 1; step /= 2) {
        const MotionVector centre = v;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                const MotionVector w{centre.dx + i * step, centre.dy + j * step};
                if ((i == 0 && j == 0) || !search.inside(w)) continue;
                const std::uint32_t w_cost = search.cost(w);
                if (w_cost < cost) {
                    v = w;
                    cost = w_cost;
                }
            }
    }
    return v;
}

bool settings_fit(SearchSettings settings) {
    if (settings.block_size < 1 || settings.block_size > max_block_size || settings.range < 0) return false;
    return settings.range <= (settings.method == SearchMethod::n_step ? max_search_steps : max_search_range);
}

// About how many candidates a block's search costs: the measure of a chunk's
// work (one at a time depends on the pictures; a few passes is typical).
std::size_t candidates_per_block(SearchSettings settings) {
    const std::size_t range = std::size_t(settings.range);
    switch (settings.method) {
        case SearchMethod::brute_force: return (2 * range + 1) * (2 * range + 1);
        case SearchMethod::one_at_a_time: return 8 + 2 * range;
        case SearchMethod::n_step: return 1 + 8 * range;
    }
    return 1;
}

// Block rows per chunk: enough that a chunk compares about 2^22 pixels
// (some hundreds of microseconds), so a small frame's search is one chunk
// or a few and a 4096-column one hundreds.
int block_rows_per_chunk(int columns, SearchSettings settings) {
    constexpr std::size_t chunk_work = std::size_t(1) << 22;
    const std::size_t row_work = std::size_t(columns) * std::size_t(settings.block_size) * candidates_per_block(settings);
    return int(std::clamp<std::size_t>(chunk_work / std::max<std::size_t>(row_work, 1), 1, 1 << 20));
}

}  // namespace

int block_count(int pixels, int block_size) { return (pixels + block_size - 1) / block_size; }

BlockRect block_rect(int columns, int rows, int block_size, int i, int j) {
    const int x = i * block_size, y = j * block_size;
    return {x, y, std::min(block_size, columns - x), std::min(block_size, rows - y)};
}

bool keeps_inside(BlockRect block, MotionVector v, int columns, int rows) {
    return block.x + v.dx >= 0 && block.y + v.dy >= 0 && block.x + v.dx + block.width <= columns &&
           block.y + v.dy + block.height <= rows;
}

std::uint32_t block_sad(const FramePair& frames, BlockRect block, MotionVector v) {
    const std::size_t stride = std::size_t(frames.columns);
    const std::uint8_t* current = frames.current.data() + std::size_t(block.y) * stride + std::size_t(block.x);
    const std::uint8_t* reference =
        frames.reference.data() + std::size_t(block.y + v.dy) * stride + std::size_t(block.x + v.dx);
    return area_sad(current, stride, reference, stride, block.width, block.height);
}

VectorField zero_vectors(int columns, int rows, int block_size) {
    VectorField field{block_count(columns, block_size), block_count(rows, block_size), {}};
    field.vectors.resize(std::size_t(field.block_columns) * std::size_t(field.block_rows));
    return field;
}

std::uint64_t field_sad(const FramePair& frames, int block_size, const VectorField& field) {
    std::uint64_t sum = 0;
    for (int j = 0; j < field.block_rows; ++j)
        for (int i = 0; i < field.block_columns; ++i)
            sum += block_sad(frames, block_rect(frames.columns, frames.rows, block_size, i, j), field.at(i, j));
    return sum;
}

std::optional<VectorField> search_motion(const FramePair& frames, SearchSettings settings) {
    const std::size_t pixels = std::size_t(std::max(frames.columns, 0)) * std::size_t(std::max(frames.rows, 0));
    if (frames.columns < 1 || frames.rows < 1 || frames.reference.size() != pixels || frames.current.size() != pixels ||
        !settings_fit(settings))
        return std::nullopt;
    VectorField field = zero_vectors(frames.columns, frames.rows, settings.block_size);
    const int rows_per_chunk = block_rows_per_chunk(frames.columns, settings);
    const std::size_t chunks = std::size_t((field.block_rows + rows_per_chunk - 1) / rows_per_chunk);
    // Each block's search stands alone and writes only its own vector.
    parallel_for(chunks, [&](std::size_t chunk) {
        WindowScratch scratch;
        const int j_begin = int(chunk) * rows_per_chunk, j_end = std::min(field.block_rows, j_begin + rows_per_chunk);
        for (int j = j_begin; j < j_end; ++j)
            for (int i = 0; i < field.block_columns; ++i) {
                const BlockSearch search{frames, block_rect(frames.columns, frames.rows, settings.block_size, i, j)};
                MotionVector& v = field.vectors[std::size_t(j) * std::size_t(field.block_columns) + std::size_t(i)];
                switch (settings.method) {
                    case SearchMethod::brute_force:
                        v = brute_force(search, settings.range, scratch);
                        break;
                    case SearchMethod::one_at_a_time:
                        v = one_at_a_time(search, settings.range);
                        break;
                    case SearchMethod::n_step:
                        v = n_step(search, settings.range);
                        break;
                }
            }
    });
    return field;
}
