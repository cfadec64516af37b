// The SSIM's inner loops (ssim.cpp, plain; their AVX2 twins in
// ssim_avx2.cpp), one row of a band of columns at a time.
//
// The five quantities x, y, x², y² and xy are filtered down the columns
// first, straight from the bytes, then along the row; the map's values are
// summed at the end. Every value takes the same operations in the same order
// on both paths (no fused multiply-add):
// - down the columns, w = g0 c + g1 (a1 + b1) + ... + g5 (a5 + b5), the
//   terms added from the centre outwards, where c is the row's own value and
//   ak, bk those k rows above and below it; the pair sums and the products
//   of bytes are whole numbers, exact in any arithmetic;
// - along the row, the same sum of the columns' results (each pair sum
//   rounded, left value plus right value);
// - the map's value as ssim.h gives it; a row's values summed in four lanes,
//   lane l taking the columns l, l + 4, l + 8, ... in order, then
//   (lane 0 + lane 1) + (lane 2 + lane 3).
#pragma once

#include <cstddef>
#include <cstdint>

namespace ssim_detail {

inline constexpr int radius = 5;  // the window is 2 radius + 1 = 11 taps
inline constexpr int quantities = 5;  // x, y, x², y², xy, in this order

// The window's taps from the centre out, g[0] .. g[radius].
struct Taps {
    double g[radius + 1];
};
const Taps& gaussian_taps();

struct Kernels {
    // The five quantities filtered down `count` columns: x and y point at the
    // row's first pixel, `stride` bytes apart from one row to the next, with
    // `radius` rows above and below; quantity q of column j goes to
    // out[q * out_stride + j].
    void (*filter_columns)(const std::uint8_t* x, const std::uint8_t* y, std::size_t stride, std::size_t count,
                           const Taps& taps, double* out, std::size_t out_stride);
    // Those filtered along the row: in holds each quantity's count + 2 radius
    // values (in_stride apart), out its count results (out_stride apart), the
    // result j centred on in[j + radius].
    void (*filter_row)(const double* in, std::size_t in_stride, std::size_t count, const Taps& taps, double* out,
                       std::size_t out_stride);
    // The sum of the map over `count` pixels of filtered quantities (stride
    // apart), in the lanes' order.
    double (*sum_map)(const double* filtered, std::size_t stride, std::size_t count);
};

extern const Kernels plain_kernels;
extern const Kernels avx2_kernels;  // taken only where kernels() chooses it

// The processor's fastest kernels.
const Kernels& kernels();

// The constants of the map, (0.01 · 255)² and (0.03 · 255)².
inline constexpr double c1 = (0.01 * 255.0) * (0.01 * 255.0);
inline constexpr double c2 = (0.03 * 255.0) * (0.03 * 255.0);

// One pixel's value of the map from its filtered quantities.
inline double map_value(double mx, double my, double mxx, double myy, double mxy) {
    const double vx = mxx - mx * mx, vy = myy - my * my, vxy = mxy - mx * my;
    const double a1 = 2.0 * mx * my + c1, a2 = 2.0 * vxy + c2;
    const double b1 = mx * mx + my * my + c1, b2 = vx + vy + c2;
    return (a1 * a2) / (b1 * b2);
}

// The map's values of `count` pixels added to the lanes, pixel i to lane
// i % 4: the plain path's whole row, the AVX2 path's last few pixels.
inline void add_map_values(double lanes[4], const double* filtered, std::size_t stride, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        lanes[i % 4] += map_value(filtered[i], filtered[stride + i], filtered[2 * stride + i],
                                  filtered[3 * stride + i], filtered[4 * stride + i]);
}

inline double combined_lanes(const double lanes[4]) { return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]); }

}  // namespace ssim_detail
