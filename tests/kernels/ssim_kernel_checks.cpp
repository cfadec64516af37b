// The SSIM's kernels with its own taps, over rows of a band as the SSIM cuts
// them: strides wider than the row, the filtered quantities in their ranges
// (x and y up to 255, the squares and products up to 255²), and, for the
// map, quantities a real window can give (variances of 0 or more), so that
// every value is a number.
#include <cmath>

#include "kernel_check.h"
#include "ssim_kernels.h"

namespace {

using namespace ssim_detail;

const Kernels& on(Path path) { return table_on(path, plain_kernels, avx2_kernels); }

struct ColumnState {
    std::size_t count, stride, out_stride;
    Padded<std::uint8_t> x, y;  // 2 radius + 1 rows of `stride` bytes
    Padded<double> out;
};

std::unique_ptr<KernelCall> filter_columns_call(const CallShape& shape, Random& random) {
    const std::size_t count = shape.length, stride = count + std::size_t(shape.timed ? 10 : random.integer(0, 9));
    const std::size_t out_stride = count + std::size_t(shape.timed ? 0 : random.integer(0, 3));
    const std::size_t rows = 2 * radius + 1;
    ColumnState s{count, stride, out_stride, Padded<std::uint8_t>(rows * stride, shape.offset),
                  Padded<std::uint8_t>(rows * stride, shape.offset), Padded<double>(quantities * out_stride, shape.offset)};
    fill_bytes(s.x.values(), shape.fill, random);
    fill_bytes(s.y.values(), shape.fill == Fill::extremes ? Fill::random : shape.fill, random);
    return call_on(
        std::move(s),
        [](ColumnState& state, Path path) {
            const std::size_t centre = radius * state.stride;
            on(path).filter_columns(state.x.data() + centre, state.y.data() + centre, state.stride, state.count,
                                    gaussian_taps(), state.out.data(), state.out_stride);
        },
        [](const ColumnState& state, Outputs& out) { out.add("filtered", state.out); });
}

// Quantity q of each value in its range: x, y up to 255, the others 255².
void fill_quantities(Padded<double>& values, std::size_t stride, Fill fill, Random& random) {
    for (int q = 0; q < quantities; ++q)
        fill_reals(values.values().subspan(std::size_t(q) * stride, stride), fill, random, 0.0, q < 2 ? 255.0 : 65025.0);
}

struct RowState {
    std::size_t count, in_stride, out_stride;
    Padded<double> in, out;
};

std::unique_ptr<KernelCall> filter_row_call(const CallShape& shape, Random& random) {
    const std::size_t count = shape.length, in_stride = count + 2 * radius + std::size_t(shape.timed ? 0 : random.integer(0, 3));
    const std::size_t out_stride = count + std::size_t(shape.timed ? 0 : random.integer(0, 3));
    RowState s{count, in_stride, out_stride, Padded<double>(quantities * in_stride, shape.offset),
               Padded<double>(quantities * out_stride, shape.offset)};
    fill_quantities(s.in, in_stride, shape.fill, random);
    return call_on(
        std::move(s),
        [](RowState& state, Path path) {
            on(path).filter_row(state.in.data(), state.in_stride, state.count, gaussian_taps(), state.out.data(),
                                state.out_stride);
        },
        [](const RowState& state, Outputs& out) { out.add("filtered", state.out); });
}

struct MapState {
    std::size_t count, stride;
    Padded<double> filtered;
    double sum = 0.0;
};

std::unique_ptr<KernelCall> sum_map_call(const CallShape& shape, Random& random) {
    const std::size_t count = shape.length, stride = count + std::size_t(shape.timed ? 0 : random.integer(0, 3));
    MapState s{count, stride, Padded<double>(quantities * stride, shape.offset)};
    // Means, then second moments of a window: mean² plus a variance, and a
    // covariance no larger than the two deviations' product.
    std::vector<double> means(2 * count);
    fill_reals(means, shape.fill, random, 0.0, 255.0);
    for (std::size_t j = 0; j < count; ++j) {
        const double mx = means[j], my = means[count + j];
        const double vx = shape.fill == Fill::random ? random.real(0.0, 4000.0) : 0.0;
        const double vy = shape.fill == Fill::random ? random.real(0.0, 4000.0) : 0.0;
        double* f = s.filtered.data();
        f[j] = mx;
        f[stride + j] = my;
        f[2 * stride + j] = mx * mx + vx;
        f[3 * stride + j] = my * my + vy;
        f[4 * stride + j] = mx * my + random.real(-1.0, 1.0) * std::sqrt(vx * vy);
    }
    return call_on(
        std::move(s), [](MapState& state, Path path) { state.sum = on(path).sum_map(state.filtered.data(), state.stride, state.count); },
        [](const MapState& state, Outputs& out) { out.add_value("sum", state.sum); });
}

}  // namespace

KernelTable ssim_kernel_table() {
    return kernel_table("ssim", plain_kernels, avx2_kernels, kernels,
                        {{"filter_columns", lengths_through(0, 67), true, 266, "266 columns, 11 rows",
                          filter_columns_call, false},
                         {"filter_row", lengths_through(0, 67), true, 256, "256 values of 5 quantities", filter_row_call,
                          false},
                         {"sum_map", lengths_through(0, 67), true, 256, "256 values", sum_map_call, false}});
}
