/*
 * Codes a grey image with a block DCT and measures the outcome. Each n x n block is transformed,
 * its first `keep` coefficients in zigzag order are quantised, the rest become zero, and the
 * inverse transform gives the decoded pixels. The quantised values are also gathered by zigzag
 * position, so that their entropies yield an estimated bit rate; no bit stream is written. The
 * forward and inverse passes share one basis table, and the level shift of 128 taken off in the
 * one is put back in the other.
 */
#include "block_dct.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <string>

#include "error_image.h"

namespace {

// Rounds halves away from zero, then clamps before the cast, since converting an out-of-range
// double to a byte is undefined: 254.5 gives 255, -3.2 gives 0.
std::uint8_t clamp8_rounded(double v) {
    const double r = std::round(v);
    return std::uint8_t(std::clamp(r, 0.0, 255.0));
}

// The entropy of a list of integers, as the image metrics define it: the
// terms over the distinct values in ascending order, each subtracted from 0.
double entropy_of(const std::vector<int>& values) {
    if (values.empty()) return 0.0;
    std::map<int, std::size_t> counts;
    for (int v : values) ++counts[v];
    double h = 0.0;
    const double n = double(values.size());
    for (const auto& [value, count] : counts) {
        // Only values that occur are in the map, so p > 0 and the logarithm is finite. The list 0,
        // 0, 1, 1 gives 1 bit; a list of one repeated value gives 0.
        const double p = double(count) / n;
        h -= p * std::log2(p);
    }
    return h;
}

}  // namespace

Result<void> check_dct_parameters(const DctParameters& p) {
    if (p.block != 4 && p.block != 8 && p.block != 16) return Failure{"the block size must be 4, 8 or 16"};
    if (p.keep < 1 || p.keep > p.block * p.block)
        return Failure{"the coefficients kept must be 1.." + std::to_string(p.block * p.block)};
    bool power = false;
    for (int s = 1; s <= 128; s *= 2) power = power || p.step == s;
    if (!power) return Failure{"the quantiser step must be a power of two, 1..128"};
    return {};
}

// Row u holds the cosine of frequency u sampled at the n pixels. The two scale factors make the
// rows orthonormal, so the transpose is the inverse and `inverse` can use the same table.
std::vector<double> dct_basis(int n) {
    std::vector<double> c(std::size_t(n) * std::size_t(n));
    const double a0 = std::sqrt(1.0 / n), a = std::sqrt(2.0 / n);
    for (int u = 0; u < n; ++u)
        for (int x = 0; x < n; ++x) {
            const double angle = double((2 * x + 1) * u) * M_PI / (2.0 * n);
            c[std::size_t(u * n + x)] = (u == 0 ? a0 : a) * std::cos(angle);
        }
    return c;
}

// Entries are positions v * n + u, v being the vertical frequency, taken one anti-diagonal s = u +
// v at a time. Odd diagonals run with v rising, even ones with v falling: n = 4 starts 0, 1, 4, 8,
// 5, 2.
std::vector<int> dct_zigzag(int n) {
    std::vector<int> order;
    order.reserve(std::size_t(n) * std::size_t(n));
    for (int s = 0; s <= 2 * n - 2; ++s) {
        // Keeps both v and s - v within 0..n - 1 once the diagonals pass the corner: n = 4, s = 5
        // leaves v = 2..3.
        const int low = std::max(0, s - (n - 1)), high = std::min(s, n - 1);
        if (s % 2 == 1)
            for (int v = low; v <= high; ++v) order.push_back(v * n + (s - v));
        else
            for (int v = high; v >= low; --v) order.push_back(v * n + (s - v));
    }
    return order;
}

namespace {

// Separable transform: the rows go into t, then the columns of t into `out`. t needs n * n entries
// and must not share storage with `out`, which is filled while t is still being read.
void forward(int n, const std::vector<double>& c, std::span<const std::uint8_t> pixels, std::span<double> out,
             std::vector<double>& t) {
    for (int y = 0; y < n; ++y)
        for (int u = 0; u < n; ++u) {
            double sum = 0.0;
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

// Undoes `forward` with the table's indices swapped, summing over the frequencies instead of the
// pixels.
void inverse(int n, const std::vector<double>& c, std::span<const double> in, std::span<std::uint8_t> pixels,
             std::vector<double>& s) {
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

}  // namespace

void dct_forward_block(int n, std::span<const std::uint8_t> pixels, std::span<double> coefficients) {
    std::vector<double> t(std::size_t(n) * std::size_t(n));
    forward(n, dct_basis(n), pixels, coefficients, t);
}

void dct_inverse_block(int n, std::span<const double> coefficients, std::span<std::uint8_t> pixels) {
    std::vector<double> s(std::size_t(n) * std::size_t(n));
    inverse(n, dct_basis(n), coefficients, pixels, s);
}

Result<DctResults> dct_code(std::span<const std::uint8_t> image, int columns, int rows, const DctParameters& p) {
    if (auto checked = check_dct_parameters(p); !checked) return checked.failure();
    const int n = p.block;
    const std::size_t area = std::size_t(n) * std::size_t(n);
    // Rounded up, so a partial block at the right or bottom edge counts as a whole one: 10 columns
    // with n = 8 give 2 block columns.
    const int block_columns = (columns + n - 1) / n, block_rows = (rows + n - 1) / n;
    const std::size_t blocks = std::size_t(block_columns) * std::size_t(block_rows);
    try {
        DctResults results;
        if (image.size() != std::size_t(columns) * std::size_t(rows)) return Failure{"the image is not columns x rows"};
        results.decoded.resize(image.size());
        results.coefficients.resize(image.size());
        const std::vector<double> c = dct_basis(n);
        const std::vector<int> zigzag = dct_zigzag(n);
        // One list per zigzag position, each receiving one value per block, so every position's
        // entropy is taken from its own statistics.
        std::vector<std::vector<int>> kept(std::size_t(p.keep), std::vector<int>());
        for (auto& list : kept) list.reserve(blocks);
        std::vector<std::uint8_t> block(area), restored(area);
        std::vector<double> coefficients(area), quantised(area), work(area);
        for (int by = 0; by < block_rows; ++by)
            for (int bx = 0; bx < block_columns; ++bx) {
                for (int y = 0; y < n; ++y)
                    for (int x = 0; x < n; ++x) {
                        // Beyond the image the last row or column is repeated: with 10 columns and
                        // n = 8, the second block reads columns 8, 9 and then 9 six more times.
                        const int iy = std::min(by * n + y, rows - 1), ix = std::min(bx * n + x, columns - 1);
                        block[std::size_t(y * n + x)] = image[std::size_t(iy) * std::size_t(columns) + std::size_t(ix)];
                    }
                forward(n, c, block, coefficients, work);
                // The buffer still holds the previous block's values, and the loop below sets only
                // the kept positions.
                std::fill(quantised.begin(), quantised.end(), 0.0);
                for (int k = 0; k < p.keep; ++k) {
                    const std::size_t at = std::size_t(zigzag[std::size_t(k)]);
                    // With step 16, a coefficient of 40 becomes 2.5, rounds to 3 and is restored
                    // as 48.
                    const double q = std::round(coefficients[at] / double(p.step));
                    kept[std::size_t(k)].push_back(int(q));
                    quantised[at] = q * double(p.step);
                }
                inverse(n, c, quantised, restored, work);
                // Stops at the image's edge, so the repeated pixels are dropped again.
                for (int y = 0; y < n && by * n + y < rows; ++y)
                    for (int x = 0; x < n && bx * n + x < columns; ++x) {
                        const std::size_t at = std::size_t(by * n + y) * std::size_t(columns) + std::size_t(bx * n + x);
                        results.decoded[at] = restored[std::size_t(y * n + x)];
                        // A logarithmic picture of the magnitudes, each block's frequencies lying
                        // where its pixels would: 0 stays 0, a magnitude of 7 gives 96, and large
                        // ones saturate at 255.
                        results.coefficients[at] =
                            clamp8_rounded(32.0 * std::log2(1.0 + std::fabs(quantised[std::size_t(y * n + x)])));
                    }
            }
        double entropies = 0.0;
        for (const auto& list : kept) entropies += entropy_of(list);
        // Each block spends the sum of the positions' entropies: a 16 x 16 image with n = 8 and
        // entropies totalling 3 bits costs 4 * 3 / 256, about 0.047 bits per pixel.
        results.bits_per_pixel = double(blocks) * entropies / (double(columns) * double(rows));
        results.error.resize(image.size());
        write_error_image(image, results.decoded, results.error);
        return results;
    } catch (const std::bad_alloc&) {
        return Failure{"not enough memory for the coder"};
    }
}
