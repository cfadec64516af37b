/*
 * Codes a grey picture block by block with a cosine transform: each block is transformed,
 * quantised with one step, stripped of the positions not kept and transformed back. dct_code
 * checks the parameters and builds tables that the workers only read, then has groups of block
 * rows coded in parallel. Each group fills its own rows of the three result pictures and returns
 * compact counts of its quantised values. Once all groups are done, the counts are merged per
 * position and their entropies give the bits per pixel. The block arithmetic runs through a table
 * of kernels, plain or AVX2, chosen at run time.
 */
#include "block_dct.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "block_dct_kernels.h"
#include "cpu_features.h"
#include "error_image.h"
#include "fresh_buffers.h"
#include "image_metrics.h"
#include "parallel.h"

namespace {

// Clamping comes before the conversion, because converting a double outside the byte range is
// undefined. Halves round away from zero: 254.5 gives 255, and -3.2 gives 0.
std::uint8_t clamp8_rounded(double v) {
    const double r = std::round(v);
    return std::uint8_t(std::clamp(r, 0.0, 255.0));
}

// Counts of the quantised values of each kept zigzag position over all
// blocks, in a flat table per position: |F| <= 128 N (each basis row has unit
// length), so |q| <= 128 N / step + 1 and the table spans that range.
class QuantisedCounts {
public:
    // For n = 8 and step 16 the reach is 128 x 8 / 16 + 2 = 66 and the width 133, so q = -64 falls
    // in slot 2. The extra 2 covers the rounding of both the division here and the quantiser.
    QuantisedCounts(int keep, int n, int step)
        : reach_(128 * n / step + 2), width_(std::size_t(2 * reach_ + 1)), counts_(std::size_t(keep) * width_, 0) {}

    int reach() const { return reach_; }

    // Adds the counts of one position's values from `low` up.
    void add(int position, int low, std::span<const std::uint32_t> counts) {
        // The slot of value q is q + reach_, so a run starting at low = -3 with reach 66 begins at
        // slot 63. One call touches one position's row only, which lets different positions be
        // added at the same time.
        std::uint64_t* row = counts_.data() + std::size_t(position) * width_ + std::size_t(low + reach_);
        for (std::size_t i = 0; i < counts.size(); ++i) row[i] += counts[i];
    }

    // The entropy of one position's values, as the image metrics define it.
    double entropy(int position, std::size_t total) const {
        return entropy_of_counts(std::span(counts_).subspan(std::size_t(position) * width_, width_), total);
    }

private:
    // The declaration order matters: width_ is computed from reach_ and counts_ from width_, and
    // members are initialised in this order.
    int reach_;
    std::size_t width_;
    std::vector<std::uint64_t> counts_;
};

// The counts of one group of block rows: for each kept position those of its
// values from the lowest to the highest the group has. Counts are integers,
// so the groups' sum is the same whatever order they are added in.
struct GroupCounts {
    std::vector<int> low;             // per position
    std::vector<std::size_t> start;   // per position, and the end: where its counts begin
    std::vector<std::uint32_t> counts;

    GroupCounts() = default;
    // From the group's values, `keep` per block, block after block.
    GroupCounts(std::span<const std::int16_t> values, int keep) : low(std::size_t(keep), 0), start(std::size_t(keep) + 1, 0) {
        const std::size_t k_count = std::size_t(keep), blocks = values.size() / k_count;
        std::vector<int> high(k_count, 0);
        // The first block seeds both bounds, so a position whose values are all, say, 5 to 7 gets
        // no slots down to 0. Without blocks the range stays 0..0.
        for (std::size_t k = 0; k < k_count && blocks > 0; ++k) low[k] = high[k] = values[k];
        for (std::size_t b = 1; b < blocks; ++b)
            for (std::size_t k = 0; k < k_count; ++k) {
                const int q = values[b * k_count + k];
                low[k] = std::min(low[k], q);
                high[k] = std::max(high[k], q);
            }
        // Running sums place the positions one after another. Values -2, 0 and 3 need 3 - (-2) + 1
        // = 6 slots, with q = 0 at the third. Storing just this range keeps a group small: the
        // full table for n = 16 and step 1 has 4101 slots per position.
        for (std::size_t k = 0; k < k_count; ++k) start[k + 1] = start[k] + std::size_t(high[k] - low[k] + 1);
        counts.assign(start[k_count], 0);
        for (std::size_t b = 0; b < blocks; ++b)
            for (std::size_t k = 0; k < k_count; ++k) ++counts[start[k] + std::size_t(values[b * k_count + k] - low[k])];
    }

    std::span<const std::uint32_t> of(int position) const {
        const std::size_t k = std::size_t(position);
        return std::span(counts).subspan(start[k], start[k + 1] - start[k]);
    }
};

}  // namespace

Result<void> check_dct_parameters(const DctParameters& p) {
    // The block size is checked first because the limit on keep is computed from it.
    if (p.block != 4 && p.block != 8 && p.block != 16) return Failure{"the block size must be 4, 8 or 16"};
    if (p.keep < 1 || p.keep > p.block * p.block)
        return Failure{"the coefficients kept must be 1.." + std::to_string(p.block * p.block)};
    bool power = false;
    for (int s = 1; s <= 128; s *= 2) power = power || p.step == s;
    if (!power) return Failure{"the quantiser step must be a power of two, 1..128"};
    return {};
}

std::vector<double> dct_basis(int n) {
    std::vector<double> c(std::size_t(n) * std::size_t(n));
    // The row for u = 0 is constant and needs the smaller factor to have unit length: for n = 8,
    // 0.354 against 0.5. With all rows of unit length and orthogonal, the transpose is the
    // inverse, which inverse_into relies on.
    const double a0 = std::sqrt(1.0 / n), a = std::sqrt(2.0 / n);
    for (int u = 0; u < n; ++u)
        for (int x = 0; x < n; ++x) {
            const double angle = double((2 * x + 1) * u) * M_PI / (2.0 * n);
            c[std::size_t(u * n + x)] = (u == 0 ? a0 : a) * std::cos(angle);
        }
    return c;
}

// Walks the diagonals v + u = s, downwards for odd s and upwards for even s. For n = 4 the order
// begins 0, 1, 4, 8, 5, 2, 3, 6, 9, 12.
std::vector<int> dct_zigzag(int n) {
    std::vector<int> order;
    order.reserve(std::size_t(n) * std::size_t(n));
    for (int s = 0; s <= 2 * n - 2; ++s) {
        // The bounds keep both v and s - v within 0..n-1 once the diagonals pass the middle: for n
        // = 4 and s = 4, v runs over 1..3 and gives 13, 10, 7.
        const int low = std::max(0, s - (n - 1)), high = std::min(s, n - 1);
        if (s % 2 == 1)
            for (int v = low; v <= high; ++v) order.push_back(v * n + (s - v));
        else
            for (int v = high; v >= low; --v) order.push_back(v * n + (s - v));
    }
    return order;
}

namespace {

void forward_into(int n, const double* c, std::span<const std::uint8_t> pixels, std::span<double> out,
                  std::span<double> t) {
    // The two-dimensional transform is done as rows into t, then columns into out, which takes 2
    // n^3 products instead of n^4: 1024 against 4096 for n = 8. The second pass reads t while it
    // fills out, so the two must not overlap.
    for (int y = 0; y < n; ++y)
        for (int u = 0; u < n; ++u) {
            double sum = 0.0;
            // Subtracting 128 centres the values, which gives the bound of 128 n that
            // QuantisedCounts sizes its table by. A flat 8 x 8 block of 200 gives 72 x 8 = 576 at
            // position 0 and zero elsewhere, apart from rounding.
            for (int x = 0; x < n; ++x) sum += c[std::size_t(u * n + x)] * double(int(pixels[std::size_t(y * n + x)]) - 128);
            t[std::size_t(y * n + u)] = sum;
        }
    for (int v = 0; v < n; ++v)
        for (int u = 0; u < n; ++u) {
            double sum = 0.0;
            for (int y = 0; y < n; ++y) sum += c[std::size_t(v * n + y)] * t[std::size_t(y * n + u)];
            out[std::size_t(v * n + u)] = sum;
        }
}

void inverse_into(int n, const double* c, std::span<const double> in, std::span<std::uint8_t> pixels,
                  std::span<double> s) {
    // Undoes the transform with the same basis read along its other index: first over u into s,
    // then over v into the pixels. The 128 taken off in forward_into is added back before the
    // clamping.
    for (int v = 0; v < n; ++v)
        for (int x = 0; x < n; ++x) {
            double sum = 0.0;
            for (int u = 0; u < n; ++u) sum += c[std::size_t(u * n + x)] * in[std::size_t(v * n + u)];
            s[std::size_t(v * n + x)] = sum;
        }
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            double sum = 0.0;
            for (int v = 0; v < n; ++v) sum += c[std::size_t(v * n + y)] * s[std::size_t(v * n + x)];
            pixels[std::size_t(y * n + x)] = clamp8_rounded(sum + 128.0);
        }
}

// The plain kernels' transforms of whole blocks.
void forward_blocks_plain(const block_dct_detail::BlockTables& t, const std::uint8_t* pixels, double* coefficients,
                          std::size_t blocks, double* work) {
    const std::size_t area = std::size_t(t.n) * std::size_t(t.n);
    // Blocks lie one after another, n x n values each. They can share one work area because each
    // transform overwrites it before reading it.
    for (std::size_t b = 0; b < blocks; ++b)
        forward_into(t.n, t.basis, std::span(pixels + b * area, area), std::span(coefficients + b * area, area),
                     std::span(work, area));
}

void inverse_blocks_plain(const block_dct_detail::BlockTables& t, const double* coefficients, std::uint8_t* pixels,
                          std::size_t blocks, double* work) {
    const std::size_t area = std::size_t(t.n) * std::size_t(t.n);
    for (std::size_t b = 0; b < blocks; ++b)
        inverse_into(t.n, t.basis, std::span(coefficients + b * area, area), std::span(pixels + b * area, area),
                     std::span(work, area));
}

}  // namespace

// Builds the basis anew on each call, which suits a single block; dct_forward_blocks builds its
// tables once for a whole run.
void dct_forward_block(int n, std::span<const std::uint8_t> pixels, std::span<double> coefficients) {
    std::vector<double> t(std::size_t(n) * std::size_t(n));
    forward_into(n, dct_basis(n).data(), pixels, coefficients, t);
}

void dct_inverse_block(int n, std::span<const double> coefficients, std::span<std::uint8_t> pixels) {
    std::vector<double> s(std::size_t(n) * std::size_t(n));
    inverse_into(n, dct_basis(n).data(), coefficients, pixels, s);
}

namespace {

// tables points into this object's own vectors, so a copy would still point at the original's
// memory.
struct TransformTables {
    std::vector<double> basis, transposed;
    block_dct_detail::BlockTables tables;
    explicit TransformTables(int n) : basis(dct_basis(n)), transposed(basis.size()) {
        for (int u = 0; u < n; ++u)
            for (int x = 0; x < n; ++x) transposed[std::size_t(x * n + u)] = basis[std::size_t(u * n + x)];
        // The step of 1 and the null mask are placeholders for transforms that don't quantise.
        // Such tables must not go to code_block, whose plain version reads kept for every
        // position.
        tables = {n, 1.0, basis.data(), transposed.data(), nullptr};
    }
};

}  // namespace

void dct_forward_blocks(int n, std::span<const std::uint8_t> pixels, std::span<double> coefficients) {
    // The block count comes from the pixels, and a remainder smaller than a block is ignored. The
    // coefficients must have room for as many whole blocks.
    const std::size_t area = std::size_t(n) * std::size_t(n), blocks = pixels.size() / area;
    const TransformTables t(n);
    std::vector<double> work(2 * area);
    block_dct_detail::kernels().forward_blocks(t.tables, pixels.data(), coefficients.data(), blocks, work.data());
}

void dct_inverse_blocks(int n, std::span<const double> coefficients, std::span<std::uint8_t> pixels) {
    const std::size_t area = std::size_t(n) * std::size_t(n), blocks = pixels.size() / area;
    const TransformTables t(n);
    // Two blocks' worth of doubles, the same size the coder gives its kernels; the plain inverse
    // uses only the first half.
    std::vector<double> work(2 * area);
    block_dct_detail::kernels().inverse_blocks(t.tables, coefficients.data(), pixels.data(), blocks, work.data());
}

namespace {

// Forward, quantise and inverse of one block, the plain twin of
// code_block_avx2: the q of every position (0 where not kept) and the pixels.
void code_block_plain(const block_dct_detail::BlockTables& t, const std::uint8_t* pixel_data, double* quantised,
                      std::uint8_t* decoded_data, double* work) {
    const std::size_t area = std::size_t(t.n) * std::size_t(t.n);
    const std::span<const std::uint8_t> pixels(pixel_data, area);
    const std::span<std::uint8_t> decoded(decoded_data, area);
    // The first half of work holds the coefficients and the second is scratch for the transforms,
    // so work needs 2 n x n doubles.
    double* coefficients = work;
    double* partial = work + area;
    std::span<double> f(coefficients, area), scratch(partial, area);
    forward_into(t.n, t.basis, pixels, f, scratch);
    for (std::size_t i = 0; i < area; ++i) {
        if (t.kept[i] == 0) {
            quantised[i] = 0.0;
            f[i] = 0.0;
            continue;
        }
        // Rounds to the nearest multiple of the step, halves away from zero: with step 16, 100
        // gives q = 6 and comes back as 96, and -40 gives q = -3 and comes back as -48.
        const double q = std::round(f[i] / t.step);
        quantised[i] = q;
        // The coefficient is replaced by its quantised value, so the inverse below shows the loss
        // of the coding.
        f[i] = q * t.step;
    }
    inverse_into(t.n, t.basis, f, decoded, scratch);
}

}  // namespace

namespace block_dct_detail {

const Kernels plain_kernels{code_block_plain, forward_blocks_plain, inverse_blocks_plain};

const Kernels& kernels() { return use_avx2() ? avx2_kernels : plain_kernels; }

}  // namespace block_dct_detail

namespace {

// Block rows per group: about 64K pixels each, so that a 256 x 256 picture
// is one or two groups and a 4096 x 4096 one some hundreds.
constexpr std::size_t group_pixels = std::size_t(1) << 16;

// What every group of block rows reads: the image, the parameters and the tables.
struct BlockCoder {
    // The spans and references here belong to dct_code's caller or its locals, so a coder must not
    // outlive that call. The groups share one coder and only read it.
    std::span<const std::uint8_t> image;
    int columns, rows;
    const DctParameters& p;
    const block_dct_detail::BlockTables& tables;
    const std::vector<int>& zigzag;
    const std::vector<std::uint8_t>& shade;  // the coefficient picture's pixel for each |q|
    const block_dct_detail::Kernels& kernels;

    // Codes block rows [first, last): their rows of the decoded picture, the
    // coefficient picture and the error image, and the counts of their q.
    GroupCounts code_rows(int first, int last, DctResults& results) const {
        const int n = p.block;
        const std::size_t area = std::size_t(n) * std::size_t(n);
        // Rounds up, so a partial block at the edge is coded too: 100 columns with n = 8 make 13
        // blocks, the last covering columns 96..103.
        const int block_columns = (columns + n - 1) / n;
        std::vector<std::uint8_t> block(area), restored(area);
        std::vector<double> quantised(area), work(2 * area);
        // Kept from group to group: fresh memory of this size costs more in
        // page faults than a group's work.
        thread_local std::vector<std::int16_t> values;
        // The size must be exact, since GroupCounts derives the number of blocks from it; values
        // left by an earlier group are all overwritten below.
        values.resize(std::size_t(last - first) * std::size_t(block_columns) * std::size_t(p.keep));
        std::int16_t* kept_values = values.data();
        for (int by = first; by < last; ++by)
            for (int bx = 0; bx < block_columns; ++bx) {
                const bool inside = (bx + 1) * n <= columns && (by + 1) * n <= rows;
                for (int y = 0; y < n; ++y) {
                    // Rows below the picture repeat its last row, and columns to the right its
                    // last column. With 100 rows and n = 8, rows 100..103 of the last block are
                    // read from row 99. Blocks wholly inside skip the per-pixel clamping and copy
                    // whole rows.
                    const std::size_t row = std::size_t(std::min(by * n + y, rows - 1)) * std::size_t(columns);
                    if (inside) {
                        std::memcpy(block.data() + y * n, image.data() + row + std::size_t(bx * n), std::size_t(n));
                        continue;
                    }
                    for (int x = 0; x < n; ++x)
                        block[std::size_t(y * n + x)] = image[row + std::size_t(std::min(bx * n + x, columns - 1))];
                }
                kernels.code_block(tables, block.data(), quantised.data(), restored.data(), work.data());
                // Stored in zigzag order, block after block, as GroupCounts expects. The largest
                // |q| is about 2048, for n = 16 and step 1, so it fits 16 bits.
                for (int k = 0; k < p.keep; ++k) *kept_values++ = std::int16_t(quantised[std::size_t(zigzag[std::size_t(k)])]);
                // Only the part of the block inside the picture is written back; in the example of
                // 100 columns the last block writes 4 of its 8.
                const int width = std::min(n, columns - bx * n), height = std::min(n, rows - by * n);
                for (int y = 0; y < height; ++y) {
                    const std::size_t at = std::size_t(by * n + y) * std::size_t(columns) + std::size_t(bx * n);
                    std::memcpy(results.decoded.data() + at, restored.data() + y * n, std::size_t(width));
                    const double* q = quantised.data() + y * n;
                    std::uint8_t* out = results.coefficients.data() + at;
                    // Each coefficient is drawn at its own place within the block. The index stays
                    // within the table because |q| never exceeds the reach; positions not kept
                    // have q = 0 and come out black.
                    for (int x = 0; x < width; ++x) out[x] = shade[std::size_t(std::abs(int(q[x])))];
                }
            }
        // The error image needs the decoded rows, so it is made once the group's blocks are done.
        // It covers exactly this group's pixel rows, cut at the picture's end for the last group.
        const std::size_t begin = std::size_t(first * n) * std::size_t(columns);
        const std::size_t end = std::size_t(std::min(last * n, rows)) * std::size_t(columns);
        write_error_image(image.subspan(begin, end - begin), std::span(results.decoded).subspan(begin, end - begin),
                          std::span(results.error).subspan(begin, end - begin));
        // The result has counts of its own, so the next group on this thread may reuse values.
        return GroupCounts(values, p.keep);
    }
};

}  // namespace

Result<DctResults> dct_code(GreyView picture, const DctParameters& p) {
    const std::span<const std::uint8_t> image = picture.pixels;
    const int columns = picture.columns, rows = picture.rows;
    // Must come first: the block size is a divisor below, and keep indexes the zigzag order.
    if (auto checked = check_dct_parameters(p); !checked) return checked.failure();
    const int n = p.block;
    const std::size_t area = std::size_t(n) * std::size_t(n);
    const int block_columns = (columns + n - 1) / n, block_rows = (rows + n - 1) / n;
    const std::size_t blocks = std::size_t(block_columns) * std::size_t(block_rows);
    try {
        DctResults results;
        // code_rows reads the image by columns and rows without checking the span's length, so the
        // two must agree before any block is coded.
        if (image.size() != std::size_t(columns) * std::size_t(rows)) return Failure{"the image is not columns x rows"};
        resize_fresh_buffers({&results.decoded, &results.coefficients, &results.error}, image.size());
        const std::vector<double> c = dct_basis(n);
        std::vector<double> transposed(area);
        for (int u = 0; u < n; ++u)
            for (int x = 0; x < n; ++x) transposed[std::size_t(x * n + u)] = c[std::size_t(u * n + x)];
        const std::vector<int> zigzag = dct_zigzag(n);
        std::vector<std::uint64_t> kept(area, 0);
        // A kept position has all bits set and the others are zero. With n = 8 and keep = 3,
        // positions 0, 1 and 8 are kept.
        for (int k = 0; k < p.keep; ++k) kept[std::size_t(zigzag[std::size_t(k)])] = ~std::uint64_t(0);
        const block_dct_detail::BlockTables tables{n, double(p.step), c.data(), transposed.data(), kept.data()};
        QuantisedCounts counts(p.keep, n, p.step);
        // The coefficient picture's pixel for each |q|: |F'| = |q| step exactly.
        std::vector<std::uint8_t> shade(std::size_t(counts.reach()) + 1);
        // A logarithmic scale makes small coefficients visible beside large ones: q = 3 with step
        // 16 gives 32 x log2(49) = 179.7, so 180. From a magnitude of about 247 on, the pixel
        // stays at 255.
        for (std::size_t q = 0; q < shade.size(); ++q) shade[q] = clamp8_rounded(32.0 * std::log2(1.0 + double(q) * double(p.step)));
        const BlockCoder coder{image, columns, rows, p, tables, zigzag, shade, block_dct_detail::kernels()};
        // At 4096 columns and n = 8 this gives 65536 / 32768 = 2 block rows per group. The lower
        // bound keeps one row per group for very wide pictures, where the quotient is 0.
        const int group_rows = int(std::clamp<std::size_t>(group_pixels / (std::size_t(columns) * std::size_t(n)), 1,
                                                           std::size_t(block_rows)));
        const std::size_t groups = std::size_t((block_rows + group_rows - 1) / group_rows);
        std::vector<GroupCounts> group_counts(groups);
        // No locks are needed: each group writes its own rows of the results and its own element
        // of group_counts, which has its full size beforehand.
        parallel_for(groups, [&](std::size_t g) {
            const int first = int(g) * group_rows;
            group_counts[g] = coder.code_rows(first, std::min(first + group_rows, block_rows), results);
        });
        // Each position's counts summed over the groups (integers: exact in
        // any order), then its entropy; the entropies summed in order.
        std::vector<double> entropy(std::size_t(p.keep));
        parallel_ranges(std::size_t(p.keep), groups > 1 ? 4 : std::size_t(p.keep), [&](std::size_t begin, std::size_t end) {
            // A position's counts and entropy are touched by no other position, so ranges of them
            // can run side by side.
            for (std::size_t k = begin; k < end; ++k) {
                for (const GroupCounts& group : group_counts)
                    counts.add(int(k), group.low[k], group.of(int(k)));
                entropy[k] = counts.entropy(int(k), blocks);
            }
        });
        double entropies = 0.0;
        // Floating-point sums depend on their order, so adding in a fixed order gives the same
        // figure however the work was split.
        for (int k = 0; k < p.keep; ++k) entropies += entropy[std::size_t(k)];
        // A block costs the sum of its positions' entropies, and the total is spread over the real
        // pixels, without the padding. A 256 x 256 picture with n = 8 has 1024 blocks; at 32 bits
        // each that makes 0.5 bits per pixel.
        results.bits_per_pixel = double(blocks) * entropies / (double(columns) * double(rows));
        return results;
    } catch (const std::bad_alloc&) {
        return Failure{"not enough memory for the coder"};
    }
}
