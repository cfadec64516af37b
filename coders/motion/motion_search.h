// Block-matching motion search between two frames of a sequence.
//
// A frame is C x R bytes, row after row. It is cut into blocks of b x b
// pixels from its top-left corner: ceil(C / b) block columns and ceil(R / b)
// block rows. When C or R is not a multiple of b, the blocks of the last
// column or row are cut short by the frame's edge, and everything here works
// on the cut block. Block (i, j) has its top-left pixel at (i b, j b).
//
// The vector (dx, dy) of a block says that the block whose top-left pixel is
// (x0, y0) in the current frame is predicted from the block of the same size
// at (x0 + dx, y0 + dy) in the reference frame (the one before it); x grows
// to the right, y downwards. Only candidates are ever chosen: vectors that
// keep the displaced block wholly inside the reference frame, so (0, 0) is
// always one. The cost of a vector is the sum of absolute differences (SAD)
// of the block and its displaced block.
//
// The three searches, each deterministic, each returning a vector that costs
// no more than (0, 0):
//
//   brute force   every candidate with |dx|, |dy| <= range. The cheapest
//                 wins; (0, 0) wins every tie it takes part in, other ties go
//                 to the first in scan order (dy from -range up, and for each
//                 dy, dx from -range up).
//   one at a time from (0, 0), passes along one axis at a time, horizontal
//                 first, then vertical, and so on. A pass looks at the two
//                 candidates one pixel either side of the vector on its axis
//                 (within |dx|, |dy| <= range); when the cheaper of them (the
//                 one on the negative side if both cost the same) is cheaper
//                 than the vector, the vector moves there and goes on moving
//                 by one in that direction while the next vector is a
//                 candidate within the range and cheaper still. The search
//                 ends when two passes in a row, one on each axis, leave the
//                 vector where it is.
//   n-step        with s steps, from (0, 0), for the step sizes 2^(s-1), ...,
//                 2, 1: the vector moves to the cheapest of itself and the
//                 candidates among its eight neighbours at +-step on each axis
//                 (diagonals included). The vector itself wins ties, other
//                 ties go to the first in scan order (dy = -step, 0, +step,
//                 and for each dy, dx = -step, 0, +step). It reaches at most
//                 2^s - 1 on each axis.
//
// Vectors fit signed bytes, so the range is at most 127 and the number of
// steps at most 7.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct MotionVector {
    int dx = 0;
    int dy = 0;
    bool operator==(const MotionVector&) const = default;
};

// A block of the frame, cut to the frame's edge: its top-left pixel and size.
struct BlockRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The reference frame (the earlier one) and the current frame, each
// columns x rows bytes.
struct FramePair {
    std::span<const std::uint8_t> reference;
    std::span<const std::uint8_t> current;
    int columns = 0;
    int rows = 0;
};

enum class SearchMethod { brute_force, one_at_a_time, n_step };

inline constexpr int max_search_range = 127;
inline constexpr int max_search_steps = 7;
inline constexpr int max_block_size = 256;

struct SearchSettings {
    SearchMethod method = SearchMethod::brute_force;
    int block_size = 16;  // 1 .. max_block_size
    // The largest |dx| and |dy| (0 .. max_search_range) for brute force and
    // one at a time; the number of steps (0 .. max_search_steps) for n-step.
    int range = 8;
};

// The vectors of one frame pair, one per block, block row after block row:
// block (i, j) at j * block_columns + i.
struct VectorField {
    int block_columns = 0;
    int block_rows = 0;
    std::vector<MotionVector> vectors;

    MotionVector at(int i, int j) const {
        return vectors[std::size_t(j) * std::size_t(block_columns) + std::size_t(i)];
    }
};

// ceil(pixels / block_size): the number of blocks along an axis.
int block_count(int pixels, int block_size);

// Block (i, j) of a columns x rows frame, cut to the frame.
BlockRect block_rect(int columns, int rows, int block_size, int i, int j);

// Whether the block displaced by v lies wholly inside a columns x rows frame.
bool keeps_inside(BlockRect block, MotionVector v, int columns, int rows);

// The cost of v for the block. The displaced block must lie inside the frame.
std::uint32_t block_sad(const FramePair& frames, BlockRect block, MotionVector v);

// All (0, 0) vectors for a columns x rows frame.
VectorField zero_vectors(int columns, int rows, int block_size);

// The sum of the costs of all the field's vectors, whose blocks have
// block_size; every vector must keep its block inside.
std::uint64_t field_sad(const FramePair& frames, int block_size, const VectorField& field);

// The vectors of every block, or none when the frames do not hold
// columns x rows bytes each or a setting lies outside its bounds.
std::optional<VectorField> search_motion(const FramePair& frames, SearchSettings settings);
