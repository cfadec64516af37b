#include "spectrum.h"

#include "aligned_buffer.h"
#include "cpu_features.h"
#include "memory_seam.h"
#include "spectrum_avx2.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <new>
#include <optional>
#include <vector>

using namespace spectrum_detail;

namespace {

constexpr double two_pi = 6.283185307179586;

std::vector<int> bit_reversal(int n) {
    int bits = 0;
    while ((1 << bits) < n) ++bits;
    std::vector<int> reversed(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        int r = 0;
        for (int b = 0; b < bits; ++b) r |= ((k >> b) & 1) << (bits - 1 - b);
        reversed[std::size_t(k)] = r;
    }
    return reversed;
}

// The constants of the twiddle recurrence of the stage of span s: theta =
// 2 pi / 2s, alpha = -2 sin(theta / 2)^2 and beta = sin(theta), each sine
// rounded to float before it is used.
struct Recurrence {
    float alpha, beta;
};

Recurrence stage_recurrence(int s) {
    const float theta = float(two_pi / double(2 * s));
    const float half_sine = float(std::sin(double(theta) / 2));
    return {-2.0f * half_sine * half_sine, float(std::sin(double(theta)))};
}

// The twiddle factors of every stage from the recurrence, stage s (span s)
// at [s - 1, 2 s - 1): w_k for k = 0..s-1.
std::vector<Twiddle> twiddles(int n) {
    std::vector<Twiddle> table(static_cast<std::size_t>(std::max(n - 1, 0)));
    for (int s = 1; s < n; s *= 2) {
        const auto [alpha, beta] = stage_recurrence(s);
        float wr = 1.0f, wi = 0.0f;
        for (int k = 0; k < s; ++k) {
            table[std::size_t(s - 1 + k)] = {wr, wi};
            const float next_re = wr * alpha - wi * beta + wr;
            const float next_im = wi * alpha + wr * beta + wi;
            wr = next_re;
            wi = next_im;
        }
    }
    return table;
}

// Every stage, one butterfly of one lane at a time.
void stages_plain(float* buffer, int n, const Twiddle* table) {
    for (int s = 1; s < n; s *= 2) {
        const Twiddle* w = table + (s - 1);
        for (int k = 0; k < s; ++k)
            for (int b = 0; b < n; b += 2 * s)
                for (int l = 0; l < lanes; ++l) {
                    float* re = buffer;
                    float* im = buffer + lanes;
                    const std::size_t top = std::size_t(b + k) * element_floats + l;
                    const std::size_t low = std::size_t(b + k + s) * element_floats + l;
                    const float tr = w[k].re * re[low] - w[k].im * im[low];
                    const float ti = w[k].re * im[low] + w[k].im * re[low];
                    re[low] = re[top] - tr;
                    im[low] = im[top] - ti;
                    re[top] = re[top] + tr;
                    im[top] = im[top] + ti;
                }
    }
}

}  // namespace

void fft_1d(std::span<std::complex<float>> values) {
    const int n = int(values.size());
    const std::vector<int> reversed = bit_reversal(n);
    for (int k = 0; k < n; ++k)
        if (k < reversed[std::size_t(k)]) std::swap(values[std::size_t(k)], values[std::size_t(reversed[std::size_t(k)])]);
    for (int s = 1; s < n; s *= 2) {
        const auto [alpha, beta] = stage_recurrence(s);
        float wr = 1.0f, wi = 0.0f;
        for (int k = 0; k < s; ++k) {
            for (int b = 0; b < n; b += 2 * s) {
                const std::complex<float> v = values[std::size_t(b + k + s)];
                const float tr = wr * v.real() - wi * v.imag();
                const float ti = wr * v.imag() + wi * v.real();
                const std::complex<float> u = values[std::size_t(b + k)];
                values[std::size_t(b + k + s)] = {u.real() - tr, u.imag() - ti};
                values[std::size_t(b + k)] = {u.real() + tr, u.imag() + ti};
            }
            const float next_re = wr * alpha - wi * beta + wr;
            const float next_im = wi * alpha + wr * beta + wi;
            wr = next_re;
            wi = next_im;
        }
    }
}

namespace {

// Copies between the planes and the interleaved buffer of sixteen lines, one
// value at a time, for any n and any count of lines: for the small squares
// and the plain path. Lanes past `count` repeat the last line.
void lines_in(const float* plane, std::size_t line_step, std::size_t element_step, int first, int count, int n,
              const int* reversed, float* buffer) {
    for (int e = 0; e < n; ++e)
        for (int l = 0; l < lanes; ++l)
            buffer[std::size_t(reversed[e]) * element_floats + l] =
                plane[std::size_t(first + std::min(l, count - 1)) * line_step + std::size_t(e) * element_step];
}

void lines_out(const float* buffer, std::size_t line_step, std::size_t element_step, int first, int count, int n,
               float* plane) {
    for (int e = 0; e < n; ++e)
        for (int l = 0; l < count; ++l)
            plane[std::size_t(first + l) * line_step + std::size_t(e) * element_step] =
                buffer[std::size_t(e) * element_floats + l];
}

}  // namespace

void fft_2d(std::span<float> real, std::span<float> imaginary, int n, bool real_input) {
    const std::vector<int> reversed = bit_reversal(n);
    const std::vector<Twiddle> table = twiddles(n);
    const bool avx2 = use_avx2();
    const bool blocks = avx2 && n >= lanes;  // whole blocks of sixteen lines
    // The interleaved buffer of sixteen lines, aligned for vector loads.
    AlignedVector<float> storage(std::size_t(n) * element_floats);
    float* re = storage.data();
    float* im = re + lanes;
    auto stages = [&] {
        if (avx2)
            stages_avx2(storage.data(), n, table.data());
        else
            stages_plain(storage.data(), n, table.data());
    };
    // Columns: line j is element (i, j), i = 0..n-1; its lanes are neighbours.
    for (int j = 0; j < n; j += lanes) {
        const int count = std::min(lanes, n - j);
        if (blocks) {
            columns_in_avx2(real.data(), n, j, reversed.data(), re);
            if (!real_input) columns_in_avx2(imaginary.data(), n, j, reversed.data(), im);
        } else {
            lines_in(real.data(), 1, std::size_t(n), j, count, n, reversed.data(), re);
            if (!real_input) lines_in(imaginary.data(), 1, std::size_t(n), j, count, n, reversed.data(), im);
        }
        if (real_input)
            for (int e = 0; e < n; ++e) std::fill_n(im + std::size_t(e) * element_floats, lanes, 0.0f);
        stages();
        if (blocks) {
            columns_out_avx2(re, n, j, real.data());
            columns_out_avx2(im, n, j, imaginary.data());
        } else {
            lines_out(re, 1, std::size_t(n), j, count, n, real.data());
            lines_out(im, 1, std::size_t(n), j, count, n, imaginary.data());
        }
    }
    // Rows: line i is element (i, j), j = 0..n-1.
    for (int i = 0; i < n; i += lanes) {
        const int count = std::min(lanes, n - i);
        if (blocks) {
            rows_in_avx2(real.data(), n, i, reversed.data(), re);
            rows_in_avx2(imaginary.data(), n, i, reversed.data(), im);
        } else {
            lines_in(real.data(), std::size_t(n), 1, i, count, n, reversed.data(), re);
            lines_in(imaginary.data(), std::size_t(n), 1, i, count, n, reversed.data(), im);
        }
        stages();
        if (blocks) {
            rows_out_avx2(re, n, i, real.data());
            rows_out_avx2(im, n, i, imaginary.data());
        } else {
            lines_out(re, std::size_t(n), 1, i, count, n, real.data());
            lines_out(im, std::size_t(n), 1, i, count, n, imaginary.data());
        }
    }
}

int spectrum_side(int columns, int rows) {
    int n = 1;
    while (2 * n <= std::min(columns, rows)) n *= 2;
    return n;
}

namespace {

// m = sqrt(re^2 + im^2) / n in double from the float values, rounded to a float.
float magnitude(float re, float im, int n) {
    const double r = re, i = im;
    return float(std::sqrt(r * r + i * i) / n);
}

// The grey is 255 above 255, else m with its fraction dropped.
std::uint8_t magnitude_grey(float re, float im, int n) {
    const float m = magnitude(re, im, n);
    return m > 255.0f ? 255 : std::uint8_t(m);
}

void magnitudes(const float* re, const float* im, int count, int n, std::uint8_t* out) {
    const int done = use_avx2() ? magnitudes_avx2(re, im, count, n, out) : 0;
    for (int k = done; k < count; ++k) out[k] = magnitude_grey(re[k], im[k], n);
}

}  // namespace

namespace {

// Output row i (centred: source row (i + h) mod n, its halves swapped).
void magnitude_row(const float* re, const float* im, int n, int h, std::uint8_t* out) {
    magnitudes(re + h, im + h, n - h, n, out);
    magnitudes(re, im, h, n, out + (n - h));
}

// The spectrum on the AVX2 path, with the transform's first and last steps
// joined to the image: the column pass reads the square's bytes, and the row
// pass turns its sixteen rows into magnitudes at once, so that neither the
// loaded square nor the transformed planes make a trip through memory of
// their own. The values and operations are those of fft_2d.
void spectrum_in_blocks(std::span<std::uint8_t> pixels, int columns, int rows, int stride, int n, int x0, int y0,
                        int h, float* real, float* imaginary) {
    const std::vector<int> reversed = bit_reversal(n);
    const std::vector<Twiddle> table = twiddles(n);
    AlignedVector<float> storage(std::size_t(n) * element_floats);
    float* re = storage.data();
    float* im = re + lanes;
    const std::uint8_t* square = pixels.data() + std::size_t(y0) * stride + x0;
    for (int j = 0; j < n; j += lanes) {
        pixel_columns_in_avx2(square, stride, n, j, reversed.data(), re);
        for (int e = 0; e < n; ++e) std::fill_n(im + std::size_t(e) * element_floats, lanes, 0.0f);
        stages_avx2(storage.data(), n, table.data());
        columns_out_avx2(re, n, j, real);
        columns_out_avx2(im, n, j, imaginary);
    }
    for (int y = 0; y < rows; ++y) std::fill_n(pixels.data() + std::size_t(y) * stride, columns, std::uint8_t(0));
    AlignedVector<float> rows_re(std::size_t(lanes) * n), rows_im(std::size_t(lanes) * n);
    for (int i = 0; i < n; i += lanes) {
        rows_in_avx2(real, n, i, reversed.data(), re);
        rows_in_avx2(imaginary, n, i, reversed.data(), im);
        stages_avx2(storage.data(), n, table.data());
        rows_out_avx2(re, n, 0, rows_re.data());
        rows_out_avx2(im, n, 0, rows_im.data());
        for (int l = 0; l < lanes; ++l) {
            const int output_row = (i + l + h) & (n - 1);
            magnitude_row(rows_re.data() + std::size_t(l) * n, rows_im.data() + std::size_t(l) * n, n, h,
                          pixels.data() + std::size_t(y0 + output_row) * stride + x0);
        }
    }
}

}  // namespace

namespace {

// The transform's two planes of n x n floats; false when they cannot be had.
bool reserve_planes(int n, std::optional<AlignedArray<float>>& real, std::optional<AlignedArray<float>>& imaginary) {
    if (!memory_available(2 * std::size_t(n) * std::size_t(n) * sizeof(float))) return false;
    try {
        real.emplace(std::size_t(n) * std::size_t(n));
        imaginary.emplace(std::size_t(n) * std::size_t(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

std::uint8_t log_scaled_grey(float m, float largest) {
    if (!(largest > 0.0f)) return 0;
    const double scaled = 255.0 * std::log1p(double(m)) / std::log1p(double(largest));
    return std::uint8_t(std::min(255.0, std::floor(scaled + 0.5)));
}

bool compute_log_spectrum(std::span<std::uint8_t> pixels, int columns, int rows, int stride, bool centred) {
    const int n = spectrum_side(columns, rows);
    const int x0 = (columns - n) / 2, y0 = (rows - n) / 2;
    std::optional<AlignedArray<float>> real, imaginary;
    if (!reserve_planes(n, real, imaginary)) return false;
    for (int i = 0; i < n; ++i) {
        const std::uint8_t* row = pixels.data() + std::size_t(y0 + i) * stride + x0;
        float* line = real->data() + std::size_t(i) * n;
        for (int j = 0; j < n; ++j) line[j] = float(row[j]);
    }
    fft_2d(*real, *imaginary, n, true);
    // The magnitudes replace the real plane, and the largest is found, before
    // any of them is scaled.
    float largest = 0.0f;
    float* re = real->data();
    const float* im = imaginary->data();
    for (std::size_t k = 0; k < std::size_t(n) * std::size_t(n); ++k) {
        re[k] = magnitude(re[k], im[k], n);
        largest = std::max(largest, re[k]);
    }
    for (int y = 0; y < rows; ++y) std::fill_n(pixels.data() + std::size_t(y) * stride, columns, std::uint8_t(0));
    const int h = centred ? n / 2 : 0;
    for (int i = 0; i < n; ++i) {
        const float* source = real->data() + std::size_t((i + h) & (n - 1)) * n;
        std::uint8_t* out = pixels.data() + std::size_t(y0 + i) * stride + x0;
        for (int j = 0; j < n; ++j) out[j] = log_scaled_grey(source[(j + h) & (n - 1)], largest);
    }
    return true;
}

bool compute_spectrum(std::span<std::uint8_t> pixels, int columns, int rows, int stride, bool centred) {
    const int n = spectrum_side(columns, rows);
    const int x0 = (columns - n) / 2, y0 = (rows - n) / 2;
    std::optional<AlignedArray<float>> real, imaginary;
    if (!reserve_planes(n, real, imaginary)) return false;
    // Centred, element (i, j) shows frequency ((j + h) mod n, (i + h) mod n).
    const int h = centred ? n / 2 : 0;
    if (use_avx2() && n >= lanes) {
        spectrum_in_blocks(pixels, columns, rows, stride, n, x0, y0, h, real->data(), imaginary->data());
        return true;
    }
    for (int i = 0; i < n; ++i) {
        const std::uint8_t* row = pixels.data() + std::size_t(y0 + i) * stride + x0;
        float* line = real->data() + std::size_t(i) * n;
        for (int j = 0; j < n; ++j) line[j] = float(row[j]);
    }
    fft_2d(*real, *imaginary, n, true);
    for (int y = 0; y < rows; ++y) std::fill_n(pixels.data() + std::size_t(y) * stride, columns, std::uint8_t(0));
    for (int i = 0; i < n; ++i)
        magnitude_row(real->data() + std::size_t((i + h) & (n - 1)) * n, imaginary->data() + std::size_t((i + h) & (n - 1)) * n,
                      n, h, pixels.data() + std::size_t(y0 + i) * stride + x0);
    return true;
}
