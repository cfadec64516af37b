#include "spectrum.h"

#include "aligned_buffer.h"
#include "cpu_features.h"
#include "fresh_buffers.h"
#include "memory_seam.h"
#include "parallel.h"
#include "spectrum_kernels.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdint>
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

// The passes are cut into chunks of whole batches of sixteen lines (or rows
// of the square), at least `chunk_values` values each: squares up to 128²
// are one chunk and pay for no job, 256² is 4 chunks, 1024² is 64 and 4096²
// is 256. The cut depends on n alone.
constexpr std::size_t chunk_values = std::size_t(1) << 14;

int lines_per_chunk(int n) { return std::min(n, std::max(lanes, int(chunk_values / std::size_t(n)))); }

std::size_t chunk_count(int n) {
    const int per_chunk = lines_per_chunk(n);
    return std::size_t((n + per_chunk - 1) / per_chunk);
}

// Calls body(chunk, begin, end) for the lines [begin, end) of every chunk.
template <class Body>
void for_each_chunk(int n, Body&& body) {
    const int per_chunk = lines_per_chunk(n);
    parallel_for(chunk_count(n), [&](std::size_t chunk) {
        const int begin = int(chunk) * per_chunk;
        body(chunk, begin, std::min(n, begin + per_chunk));
    });
}

// Calls body(first, count) for every batch of up to sixteen lines.
template <class Body>
void for_each_batch(int n, Body&& body) {
    for_each_chunk(n, [&](std::size_t, int begin, int end) {
        for (int first = begin; first < end; first += lanes) body(first, std::min(lanes, end - first));
    });
}

// A thread's working memory, kept from call to call so that no chunk pays
// for fresh pages: at least `count` floats, aligned for vector loads.
float* grown(AlignedVector<float>& buffer, std::size_t count) {
    if (buffer.size() < count) {
        buffer = AlignedVector<float>();
        buffer.resize(count);
    }
    return buffer.data();
}

// The interleaved buffer of sixteen lines.
float* line_buffer(int n) {
    thread_local AlignedVector<float> storage;
    return grown(storage, std::size_t(n) * element_floats);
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
// and the plain kernels. Lanes past `count` repeat the last line.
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

// The plain twins of the AVX2 copies of whole batches.
void rows_in_plain(const float* plane, int n, int i, const int* reversed, float* buffer) {
    lines_in(plane, std::size_t(n), 1, i, lanes, n, reversed, buffer);
}

void rows_out_plain(const float* buffer, int n, int i, float* plane) {
    lines_out(buffer, std::size_t(n), 1, i, lanes, n, plane);
}

void columns_in_plain(const float* plane, int n, int j, const int* reversed, float* buffer) {
    lines_in(plane, 1, std::size_t(n), j, lanes, n, reversed, buffer);
}

void columns_out_plain(const float* buffer, int n, int j, float* plane) {
    lines_out(buffer, 1, std::size_t(n), j, lanes, n, plane);
}

void pixel_columns_in_plain(const std::uint8_t* square, int stride, int n, int j, const int* reversed, float* buffer) {
    for (int e = 0; e < n; ++e)
        for (int l = 0; l < lanes; ++l)
            buffer[std::size_t(reversed[e]) * element_floats + l] = float(square[std::size_t(e) * stride + j + l]);
}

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

void magnitudes_plain(const float* re, const float* im, int count, int n, std::uint8_t* out) {
    for (int k = 0; k < count; ++k) out[k] = magnitude_grey(re[k], im[k], n);
}

}  // namespace

namespace spectrum_detail {

const Kernels plain_kernels{stages_plain,      rows_in_plain,          rows_out_plain,  columns_in_plain,
                            columns_out_plain, pixel_columns_in_plain, magnitudes_plain};

const Kernels& kernels() { return use_avx2() ? avx2_kernels : plain_kernels; }

}  // namespace spectrum_detail

void fft_2d(std::span<float> real, std::span<float> imaginary, int n, bool real_input) {
    const std::vector<int> reversed = bit_reversal(n);
    const std::vector<Twiddle> table = twiddles(n);
    const Kernels& k = kernels();
    const bool blocks = n >= lanes;  // whole batches of sixteen lines
    // Columns: line j is element (i, j), i = 0..n-1; its lanes are neighbours.
    // A batch of sixteen columns reads and writes one cache line of each row.
    for_each_batch(n, [&](int j, int count) {
        float* re = line_buffer(n);
        float* im = re + lanes;
        if (blocks) {
            k.columns_in(real.data(), n, j, reversed.data(), re);
            if (!real_input) k.columns_in(imaginary.data(), n, j, reversed.data(), im);
        } else {
            lines_in(real.data(), 1, std::size_t(n), j, count, n, reversed.data(), re);
            if (!real_input) lines_in(imaginary.data(), 1, std::size_t(n), j, count, n, reversed.data(), im);
        }
        if (real_input)
            for (int e = 0; e < n; ++e) std::fill_n(im + std::size_t(e) * element_floats, lanes, 0.0f);
        k.stages(re, n, table.data());
        if (blocks) {
            k.columns_out(re, n, j, real.data());
            k.columns_out(im, n, j, imaginary.data());
        } else {
            lines_out(re, 1, std::size_t(n), j, count, n, real.data());
            lines_out(im, 1, std::size_t(n), j, count, n, imaginary.data());
        }
    });
    // Rows: line i is element (i, j), j = 0..n-1.
    for_each_batch(n, [&](int i, int count) {
        float* re = line_buffer(n);
        float* im = re + lanes;
        if (blocks) {
            k.rows_in(real.data(), n, i, reversed.data(), re);
            k.rows_in(imaginary.data(), n, i, reversed.data(), im);
        } else {
            lines_in(real.data(), std::size_t(n), 1, i, count, n, reversed.data(), re);
            lines_in(imaginary.data(), std::size_t(n), 1, i, count, n, reversed.data(), im);
        }
        k.stages(re, n, table.data());
        if (blocks) {
            k.rows_out(re, n, i, real.data());
            k.rows_out(im, n, i, imaginary.data());
        } else {
            lines_out(re, std::size_t(n), 1, i, count, n, real.data());
            lines_out(im, std::size_t(n), 1, i, count, n, imaginary.data());
        }
    });
}

int spectrum_side(int columns, int rows) {
    int n = 1;
    while (2 * n <= std::min(columns, rows)) n *= 2;
    return n;
}

namespace {

// Output row i (centred: source row (i + h) mod n, its halves swapped).
void magnitude_row(const Kernels& k, const float* re, const float* im, int n, int h, std::uint8_t* out) {
    k.magnitudes(re + h, im + h, n - h, n, out);
    k.magnitudes(re, im, h, n, out + (n - h));
}

// Clears every pixel of the image outside the square at (x0, y0); the square
// itself is then written whole.
void clear_around_square(std::span<std::uint8_t> pixels, int columns, int rows, int stride, int n, int x0, int y0) {
    for (int y = 0; y < rows; ++y) {
        std::uint8_t* row = pixels.data() + std::size_t(y) * stride;
        if (y < y0 || y >= y0 + n) {
            std::fill_n(row, columns, std::uint8_t(0));
        } else {
            std::fill_n(row, x0, std::uint8_t(0));
            std::fill_n(row + x0 + n, columns - x0 - n, std::uint8_t(0));
        }
    }
}

// The square's bytes as floats in the real plane, rows of chunks side by side.
void load_square(std::span<const std::uint8_t> pixels, int stride, int n, int x0, int y0, float* real) {
    for_each_chunk(n, [&](std::size_t, int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const std::uint8_t* row = pixels.data() + std::size_t(y0 + i) * stride + x0;
            float* line = real + std::size_t(i) * n;
            for (int j = 0; j < n; ++j) line[j] = float(row[j]);
        }
    });
}

// The spectrum in whole batches of sixteen lines, with the transform's first
// and last steps joined to the image: the column pass reads the square's
// bytes, and the row pass turns its sixteen rows into magnitudes at once, so
// that neither the loaded square nor the transformed planes make a trip
// through memory of their own. The values and operations are those of fft_2d.
void spectrum_in_blocks(const Kernels& k, std::span<const std::uint8_t> pixels, std::span<std::uint8_t> spectrum,
                        int columns, int rows, int stride, int n, int x0, int y0, int h, float* real,
                        float* imaginary) {
    const std::vector<int> reversed = bit_reversal(n);
    const std::vector<Twiddle> table = twiddles(n);
    const std::uint8_t* square = pixels.data() + std::size_t(y0) * stride + x0;
    for_each_batch(n, [&](int j, int) {
        float* re = line_buffer(n);
        float* im = re + lanes;
        k.pixel_columns_in(square, stride, n, j, reversed.data(), re);
        for (int e = 0; e < n; ++e) std::fill_n(im + std::size_t(e) * element_floats, lanes, 0.0f);
        k.stages(re, n, table.data());
        k.columns_out(re, n, j, real);
        k.columns_out(im, n, j, imaginary);
    });
    clear_around_square(spectrum, columns, rows, stride, n, x0, y0);
    // Each batch of rows writes the sixteen output rows it alone shows.
    for_each_batch(n, [&](int i, int) {
        thread_local AlignedVector<float> rows_storage;
        float* rows_re = grown(rows_storage, 2 * std::size_t(lanes) * n);
        float* rows_im = rows_re + std::size_t(lanes) * n;
        float* re = line_buffer(n);
        float* im = re + lanes;
        k.rows_in(real, n, i, reversed.data(), re);
        k.rows_in(imaginary, n, i, reversed.data(), im);
        k.stages(re, n, table.data());
        k.rows_out(re, n, 0, rows_re);
        k.rows_out(im, n, 0, rows_im);
        for (int l = 0; l < lanes; ++l) {
            const int output_row = (i + l + h) & (n - 1);
            magnitude_row(k, rows_re + std::size_t(l) * n, rows_im + std::size_t(l) * n, n, h,
                          spectrum.data() + std::size_t(y0 + output_row) * stride + x0);
        }
    });
}

// The transform's two planes of n x n floats; false when they cannot be had.
// Aligned to cache lines, so that a batch of sixteen columns owns whole lines.
using Plane = AlignedArray<float, 64>;

// The planes' whole 2 MiB pages are asked for as huge pages where the system
// gives them on request: the column passes step through the planes a row
// (n floats) at a time, one page of 4 KiB per step from n = 1024 on, and a
// fresh plane would take a page fault for every 4 KiB. The values are the
// same either way.
void ask_for_huge_pages(void* start, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t huge = std::uintptr_t(1) << 21;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(start) + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(huge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // a hint: failure is fine
#else
    (void)start;
    (void)bytes;
#endif
}

bool reserve_planes(int n, std::optional<Plane>& real, std::optional<Plane>& imaginary) {
    if (!memory_available(2 * std::size_t(n) * std::size_t(n) * sizeof(float))) return false;
    try {
        real.emplace(std::size_t(n) * std::size_t(n));
        imaginary.emplace(std::size_t(n) * std::size_t(n));
        ask_for_huge_pages(real->data(), real->size() * sizeof(float));
        ask_for_huge_pages(imaginary->data(), imaginary->size() * sizeof(float));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The spectrum picture, of the picture's size; false when it cannot be had.
bool reserve_spectrum(GreyView picture, std::vector<std::uint8_t>& spectrum) {
    try {
        resize_fresh_buffers({&spectrum}, picture.pixels.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

Failure no_memory() { return Failure{"not enough memory for the spectrum"}; }

}  // namespace

namespace {

// The grey of m where log_largest = log1p(M) > 0, M the square's largest.
std::uint8_t grey_on_log_scale(float m, double log_largest) {
    const double scaled = 255.0 * std::log1p(double(m)) / log_largest;
    return std::uint8_t(std::min(255.0, std::floor(scaled + 0.5)));
}

}  // namespace

std::uint8_t log_scaled_grey(float m, float largest) {
    if (!(largest > 0.0f)) return 0;
    return grey_on_log_scale(m, std::log1p(double(largest)));
}

Result<std::vector<std::uint8_t>> compute_log_spectrum(GreyView picture, bool centred) {
    const std::span<const std::uint8_t> pixels = picture.pixels;
    const int columns = picture.columns, rows = picture.rows, stride = columns;
    const int n = spectrum_side(columns, rows);
    const int x0 = (columns - n) / 2, y0 = (rows - n) / 2;
    std::optional<Plane> real, imaginary;
    std::vector<std::uint8_t> spectrum;
    if (!reserve_planes(n, real, imaginary) || !reserve_spectrum(picture, spectrum)) return no_memory();
    load_square(pixels, stride, n, x0, y0, real->data());
    fft_2d(*real, *imaginary, n, true);
    // The magnitudes replace the real plane, and the largest is found, before
    // any of them is scaled: the largest of each chunk's rows, then of those
    // (a maximum does not depend on the order it is taken in).
    float* re = real->data();
    const float* im = imaginary->data();
    std::vector<float> chunk_largest(chunk_count(n), 0.0f);
    for_each_chunk(n, [&](std::size_t chunk, int begin, int end) {
        float largest = 0.0f;
        for (std::size_t k = std::size_t(begin) * n; k < std::size_t(end) * n; ++k) {
            re[k] = magnitude(re[k], im[k], n);
            largest = std::max(largest, re[k]);
        }
        chunk_largest[chunk] = largest;
    });
    const float largest = *std::max_element(chunk_largest.begin(), chunk_largest.end());
    clear_around_square(spectrum, columns, rows, stride, n, x0, y0);
    const int h = centred ? n / 2 : 0;
    // The scale's log1p(M) once, not for every pixel; no scale when M is 0.
    const double log_largest = largest > 0.0f ? std::log1p(double(largest)) : 0.0;
    for_each_chunk(n, [&](std::size_t, int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const float* source = real->data() + std::size_t((i + h) & (n - 1)) * n;
            std::uint8_t* out = spectrum.data() + std::size_t(y0 + i) * stride + x0;
            if (log_largest == 0.0)
                std::fill_n(out, n, std::uint8_t(0));
            else
                for (int j = 0; j < n; ++j) out[j] = grey_on_log_scale(source[(j + h) & (n - 1)], log_largest);
        }
    });
    return spectrum;
}

Result<std::vector<std::uint8_t>> compute_spectrum(GreyView picture, bool centred) {
    const std::span<const std::uint8_t> pixels = picture.pixels;
    const int columns = picture.columns, rows = picture.rows, stride = columns;
    const int n = spectrum_side(columns, rows);
    const int x0 = (columns - n) / 2, y0 = (rows - n) / 2;
    std::optional<Plane> real, imaginary;
    std::vector<std::uint8_t> spectrum;
    if (!reserve_planes(n, real, imaginary) || !reserve_spectrum(picture, spectrum)) return no_memory();
    // Centred, element (i, j) shows frequency ((j + h) mod n, (i + h) mod n).
    const int h = centred ? n / 2 : 0;
    const Kernels& k = kernels();
    if (n >= lanes) {
        spectrum_in_blocks(k, pixels, spectrum, columns, rows, stride, n, x0, y0, h, real->data(), imaginary->data());
        return spectrum;
    }
    load_square(pixels, stride, n, x0, y0, real->data());
    fft_2d(*real, *imaginary, n, true);
    clear_around_square(spectrum, columns, rows, stride, n, x0, y0);
    for_each_chunk(n, [&](std::size_t, int begin, int end) {
        for (int i = begin; i < end; ++i)
            magnitude_row(k, real->data() + std::size_t((i + h) & (n - 1)) * n,
                          imaginary->data() + std::size_t((i + h) & (n - 1)) * n, n, h,
                          spectrum.data() + std::size_t(y0 + i) * stride + x0);
    });
    return spectrum;
}
