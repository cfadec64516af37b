#include "dpcm_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

// The neighbours of a model, in the order the models add them.
enum Neighbour { left, up, up_left, up_right };
constexpr int max_neighbours = 4;

int neighbour_count(int model) { return model + 1; }

// The neighbour's value for the pixel at `at` (row-major, `columns` wide).
int neighbour_value(std::span<const std::uint8_t> pixels, std::size_t at, std::size_t columns, int which) {
    switch (which) {
        case left: return pixels[at - 1];
        case up: return pixels[at - columns];
        case up_left: return pixels[at - columns - 1];
        default: return pixels[at - columns + 1];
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

}  // namespace

Result<DpcmPredictionRow> dpcm_fit_row(std::span<const std::uint8_t> pixels, int columns, int rows, int model) {
    if (columns < 3 || rows < 2)
        return Failure{"a picture of " + std::to_string(columns) + " x " + std::to_string(rows) +
                       " pixels has no pixel with all four neighbours inside it to fit a predictor on"};
    const int n = neighbour_count(model);
    const auto width = std::size_t(columns);

    // The sums of the products, exact in integers (at most 255^2 for each of
    // under 2^30 pixels); the system of sums has the solution of the means'.
    std::array<std::array<std::uint64_t, max_neighbours>, max_neighbours> products{};
    std::array<std::uint64_t, max_neighbours> with_pixel{};
    std::uint64_t count = 0;
    for (int y = 1; y < rows; ++y) {
        for (int x = 1; x + 1 < columns; ++x) {
            const std::size_t at = std::size_t(y) * width + std::size_t(x);
            int value[max_neighbours];
            for (int i = 0; i < n; ++i) value[i] = neighbour_value(pixels, at, width, i);
            for (int i = 0; i < n; ++i) {
                with_pixel[i] += std::uint64_t(pixels[at]) * std::uint64_t(value[i]);
                for (int j = i; j < n; ++j) products[i][j] += std::uint64_t(value[i]) * std::uint64_t(value[j]);
            }
            ++count;
        }
    }
    Matrix a{};
    Vector b{};
    for (int i = 0; i < n; ++i) {
        b[i] = (long double)with_pixel[i];
        for (int j = i; j < n; ++j) a[i][j] = a[j][i] = (long double)products[i][j];
    }
    const Vector c = solve(a, b, n);

    DpcmPredictionRow row;
    for (int i = 0; i < n; ++i) coefficient_of(row.coefficients, i) = rounded(c[i], 1000);
    std::array<long double, max_neighbours> kept{};
    for (int i = 0; i < n; ++i) kept[i] = coefficient_of(row.coefficients, i);
    long double squares = 0;
    for (int y = 1; y < rows; ++y) {
        for (int x = 1; x + 1 < columns; ++x) {
            const std::size_t at = std::size_t(y) * width + std::size_t(x);
            long double error = pixels[at];
            for (int i = 0; i < n; ++i) error -= kept[i] * neighbour_value(pixels, at, width, i);
            squares += error * error;
        }
    }
    row.variance = rounded(squares / (long double)count, 1000000);
    return row;
}
