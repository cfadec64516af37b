#include "dpcm_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "memory_seam.h"
#include "parallel.h"

namespace {

// The neighbours of a model, in the order the models add them.
enum Neighbour { left, up, up_left, up_right };
constexpr int max_neighbours = 4;

int neighbour_count(int model) { return model + 1; }

// The neighbour's value for the pixel at row[at] (row-major, `columns` wide).
inline int neighbour_value(const std::uint8_t* row, std::size_t at, std::size_t columns, int which) {
    switch (which) {
        case left: return row[at - 1];
        case up: return row[at - columns];
        case up_left: return row[at - columns - 1];
        default: return row[at - columns + 1];
    }
}

double& coefficient_of(DpcmCoefficients& c, int which) {
    switch (which) {
        case left: return c.left;
        case up: return c.up;
        case up_left: return c.up_left;
        default: return c.up_right;
    }
}

using Matrix = std::array<std::array<long double, max_neighbours>, max_neighbours>;
using Vector = std::array<long double, max_neighbours>;

// Solves the n x n symmetric positive semi-definite system a c = b by
// Gauss-Jordan elimination, pivoting on the largest remaining diagonal. When
// the remaining diagonal has vanished the neighbours left are combinations of
// those taken; their coefficients stay 0, which still solves the system.
Vector solve(Matrix a, Vector b, int n) {
    long double largest = 0;
    for (int i = 0; i < n; ++i) largest = std::max(largest, a[i][i]);
    const long double negligible = largest * 1e-12L;
    std::array<bool, max_neighbours> taken{};
    Vector c{};
    for (int step = 0; step < n; ++step) {
        int pivot = -1;
        for (int i = 0; i < n; ++i)
            if (!taken[i] && (pivot < 0 || a[i][i] > a[pivot][pivot])) pivot = i;
        if (!(a[pivot][pivot] > negligible)) break;
        taken[pivot] = true;
        for (int i = 0; i < n; ++i) {
            if (i == pivot) continue;
            const long double factor = a[i][pivot] / a[pivot][pivot];
            for (int j = 0; j < n; ++j) a[i][j] -= factor * a[pivot][j];
            b[i] -= factor * b[pivot];
        }
    }
    for (int i = 0; i < n; ++i)
        if (taken[i]) c[i] = b[i] / a[i][i];
    return c;
}

double rounded(long double value, long double scale) { return double(std::llround(value * scale)) / double(scale); }

// The sums of the products over rows [y_begin, y_end), exact in integers (at
// most 255^2 for each of under 2^30 pixels), so that they add up in any order.
struct Sums {
    std::array<std::array<std::uint64_t, max_neighbours>, max_neighbours> products{};
    std::array<std::uint64_t, max_neighbours> with_pixel{};
    std::uint64_t count = 0;

    void add(const Sums& other) {
        for (int i = 0; i < max_neighbours; ++i) {
            with_pixel[i] += other.with_pixel[i];
            for (int j = 0; j < max_neighbours; ++j) products[i][j] += other.products[i][j];
        }
        count += other.count;
    }
};

// The model's neighbour count n fixed at compile time, so that the sums stay
// in registers.
template <int n>
Sums sums_over(std::span<const std::uint8_t> pixels, int columns, int y_begin, int y_end) {
    const auto width = std::size_t(columns);
    std::uint64_t products[n][n] = {}, with_pixel[n] = {};
    std::uint64_t count = 0;
    for (int y = y_begin; y < y_end; ++y) {
        const std::uint8_t* row = pixels.data() + std::size_t(y) * width;
        for (int x = 1; x + 1 < columns; ++x) {
            const std::size_t at = std::size_t(x);
            std::uint64_t value[n];
            for (int i = 0; i < n; ++i) value[i] = std::uint64_t(neighbour_value(row, at, width, i));
            const std::uint64_t pixel = row[at];
            for (int i = 0; i < n; ++i) {
                with_pixel[i] += pixel * value[i];
                for (int j = i; j < n; ++j) products[i][j] += value[i] * value[j];
            }
            ++count;
        }
    }
    Sums sums;
    for (int i = 0; i < n; ++i) {
        sums.with_pixel[i] = with_pixel[i];
        for (int j = i; j < n; ++j) sums.products[i][j] = products[i][j];
    }
    sums.count = count;
    return sums;
}

Sums sums_over(std::span<const std::uint8_t> pixels, int columns, int n, int y_begin, int y_end) {
    switch (n) {
        case 1: return sums_over<1>(pixels, columns, y_begin, y_end);
        case 2: return sums_over<2>(pixels, columns, y_begin, y_end);
        case 3: return sums_over<3>(pixels, columns, y_begin, y_end);
        default: return sums_over<4>(pixels, columns, y_begin, y_end);
    }
}

// Rows fitted in one piece of work: about 64 Ki pixels, so that a small
// picture is one piece.
int rows_in_piece(int columns, int pixels) { return std::max(1, pixels / std::max(1, columns - 2)); }

Sums sums_of(std::span<const std::uint8_t> pixels, int columns, int rows, int n) {
    const int piece = rows_in_piece(columns, 1 << 16);
    if (thread_count() == 1 || rows - 1 <= piece) return sums_over(pixels, columns, n, 1, rows);
    std::vector<Sums> parts(std::size_t((rows - 1 + piece - 1) / piece));
    parallel_ranges(std::size_t(rows - 1), std::size_t(piece), [&](std::size_t begin, std::size_t end) {
        parts[begin / std::size_t(piece)] = sums_over(pixels, columns, n, 1 + int(begin), 1 + int(end));
    });
    Sums sums;
    for (const Sums& part : parts) sums.add(part);
    return sums;
}

// A pixel's squared error with the kept coefficients, in extended precision,
// the model's neighbour count n fixed at compile time, so that the
// coefficients stay in registers.
template <int n>
struct SquaredError {
    long double kept[n];

    explicit SquaredError(const std::array<long double, max_neighbours>& coefficients) {
        for (int i = 0; i < n; ++i) kept[i] = coefficients[std::size_t(i)];
    }
    long double operator()(const std::uint8_t* row, std::size_t at, std::size_t width) const {
        long double error = row[at];
        for (int i = 0; i < n; ++i) error -= kept[i] * neighbour_value(row, at, width, i);
        return error * error;
    }
};

// Calls work(squared_error) with the squared error of the model's n.
template <class Work>
auto with_squared_error(const std::array<long double, max_neighbours>& kept, int n, Work&& work) {
    switch (n) {
        case 1: return work(SquaredError<1>(kept));
        case 2: return work(SquaredError<2>(kept));
        case 3: return work(SquaredError<3>(kept));
        default: return work(SquaredError<4>(kept));
    }
}

// The squared errors summed in raster order, as one chain.
long double squares_in_order(std::span<const std::uint8_t> pixels, int columns, int rows,
                             const std::array<long double, max_neighbours>& kept, int n) {
    const auto width = std::size_t(columns);
    return with_squared_error(kept, n, [&](const auto& squared_error) {
        long double squares = 0;
        for (int y = 1; y < rows; ++y) {
            const std::uint8_t* row = pixels.data() + std::size_t(y) * width;
            for (int x = 1; x + 1 < columns; ++x) squares += squared_error(row, std::size_t(x), width);
        }
        return squares;
    });
}

// The same sum, its terms made by the other threads: the rows go in blocks,
// and while one chunk adds up the terms of one block, in raster order, the
// others make the terms of the next. Storing a term in extended precision
// costs more than adding it, so this pays only with three threads or more
// to make the terms; on fewer, and when its memory is not available, the sum
// is made in one chain. Either way the same terms are added in the same order.
constexpr int threads_for_made_terms = 4;

long double squares_of(std::span<const std::uint8_t> pixels, int columns, int rows,
                       const std::array<long double, max_neighbours>& kept, int n) {
    const int piece = rows_in_piece(columns, 1 << 14);
    const int block = 16 * piece;
    if (thread_count() < threads_for_made_terms || rows - 1 <= block)
        return squares_in_order(pixels, columns, rows, kept, n);
    const auto inside = std::size_t(columns - 2);
    const std::size_t block_terms = std::size_t(block) * inside;
    std::array<std::vector<long double>, 2> terms;
    if (!memory_available(2 * block_terms * sizeof(long double)))
        return squares_in_order(pixels, columns, rows, kept, n);
    try {
        for (auto& buffer : terms) buffer.resize(block_terms);
    } catch (const std::bad_alloc&) {
        return squares_in_order(pixels, columns, rows, kept, n);
    }
    const auto width = std::size_t(columns);
    const int blocks = (rows - 1 + block - 1) / block;
    long double squares = 0;
    for (int b = 0; b <= blocks; ++b) {
        const int y0 = 1 + b * block, y1 = std::min(rows, y0 + block);
        const int pieces = b < blocks ? (y1 - y0 + piece - 1) / piece : 0;
        parallel_for(std::size_t(1 + pieces), [&](std::size_t chunk) {
            if (chunk == 0) {
                if (b == 0) return;
                const long double* made = terms[std::size_t(b - 1) % 2].data();
                const std::size_t count = std::size_t(std::min(rows, 1 + b * block) - (1 + (b - 1) * block)) * inside;
                for (std::size_t i = 0; i < count; ++i) squares += made[i];
                return;
            }
            long double* out = terms[std::size_t(b) % 2].data();
            const int from = y0 + int(chunk - 1) * piece, to = std::min(y1, from + piece);
            with_squared_error(kept, n, [&](const auto& squared_error) {
                for (int y = from; y < to; ++y) {
                    const std::uint8_t* row = pixels.data() + std::size_t(y) * width;
                    long double* made = out + std::size_t(y - y0) * inside;
                    for (int x = 1; x + 1 < columns; ++x) made[x - 1] = squared_error(row, std::size_t(x), width);
                }
                return 0;
            });
        });
    }
    return squares;
}

}  // namespace

Result<DpcmPredictionRow> dpcm_fit_row(GreyView picture, int model) {
    const std::span<const std::uint8_t> pixels = picture.pixels;
    const int columns = picture.columns, rows = picture.rows;
    if (columns < 3 || rows < 2)
        return Failure{"a picture of " + std::to_string(columns) + " x " + std::to_string(rows) +
                       " pixels has no pixel with all four neighbours inside it to fit a predictor on"};
    const int n = neighbour_count(model);
    const Sums sums = sums_of(pixels, columns, rows, n);
    Matrix a{};
    Vector b{};
    for (int i = 0; i < n; ++i) {
        b[i] = (long double)sums.with_pixel[i];
        for (int j = i; j < n; ++j) a[i][j] = a[j][i] = (long double)sums.products[i][j];
    }
    const Vector c = solve(a, b, n);

    DpcmPredictionRow row;
    for (int i = 0; i < n; ++i) coefficient_of(row.coefficients, i) = rounded(c[i], 1000);
    std::array<long double, max_neighbours> kept{};
    for (int i = 0; i < n; ++i) kept[i] = coefficient_of(row.coefficients, i);
    const long double squares = squares_of(pixels, columns, rows, kept, n);
    const std::uint64_t count = sums.count;
    row.variance = rounded(squares / (long double)count, 1000000);
    return row;
}
