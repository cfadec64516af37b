#include "spectrum.h"

#include "aligned_buffer.h"
#include "cpu_features.h"
#include "memory_seam.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <new>
#include <optional>
#include <vector>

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

struct Twiddle {
    float re, im;
};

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

// Sixteen lines at once: the buffer holds element e of lane l at e * 32 + l
// (real part) and e * 32 + 16 + l (imaginary part), side by side so that they
// share cache lines and never alias each other's addresses. Each lane does
// fft_1d's operations in order.
constexpr int lanes = 16;
constexpr int element_floats = 2 * lanes;

// One butterfly on a pair of elements held in registers, eight lanes of
// each: t = w v, v = u - t, u = u + t.
struct Half {
    __m256 re, im;
};

__attribute__((target("avx2"))) inline Half load_half(const float* at) {
    return {_mm256_load_ps(at), _mm256_load_ps(at + lanes)};
}

__attribute__((target("avx2"))) inline void store_half(float* at, const Half& e) {
    _mm256_store_ps(at, e.re);
    _mm256_store_ps(at + lanes, e.im);
}

__attribute__((target("avx2"))) inline void butterfly(Half& u, Half& v, const Twiddle& w) {
    const __m256 wr = _mm256_set1_ps(w.re), wi = _mm256_set1_ps(w.im);
    const __m256 tr = _mm256_sub_ps(_mm256_mul_ps(wr, v.re), _mm256_mul_ps(wi, v.im));
    const __m256 ti = _mm256_add_ps(_mm256_mul_ps(wr, v.im), _mm256_mul_ps(wi, v.re));
    v.re = _mm256_sub_ps(u.re, tr);
    v.im = _mm256_sub_ps(u.im, ti);
    u.re = _mm256_add_ps(u.re, tr);
    u.im = _mm256_add_ps(u.im, ti);
}

// The stages two at a time: stage s and stage 2s on the four elements
// B + k, B + k + s, B + k + 2s, B + k + 3s held in registers (eight lanes at
// a time), which are exactly the butterflies of both stages, each done once.
// A last single stage when the count of stages is odd.
__attribute__((target("avx2"))) void stages_avx2(float* buffer, int n, const Twiddle* table) {
    auto at = [buffer](int e, int half) { return buffer + std::size_t(e) * element_floats + 8 * half; };
    int s = 1;
    for (; 2 * s < n; s *= 4) {
        const Twiddle* w1 = table + (s - 1);
        const Twiddle* w2 = table + (2 * s - 1);
        for (int block = 0; block < n; block += 4 * s)
            for (int k = 0; k < s; ++k)
                for (int half = 0; half < 2; ++half) {
                    Half a = load_half(at(block + k, half)), b = load_half(at(block + k + s, half));
                    Half c = load_half(at(block + k + 2 * s, half)), d = load_half(at(block + k + 3 * s, half));
                    butterfly(a, b, w1[k]);
                    butterfly(c, d, w1[k]);
                    butterfly(a, c, w2[k]);
                    butterfly(b, d, w2[k + s]);
                    store_half(at(block + k, half), a);
                    store_half(at(block + k + s, half), b);
                    store_half(at(block + k + 2 * s, half), c);
                    store_half(at(block + k + 3 * s, half), d);
                }
    }
    if (s < n) {
        const Twiddle* w = table + (s - 1);
        for (int k = 0; k < s; ++k)
            for (int half = 0; half < 2; ++half) {
                Half a = load_half(at(k, half)), b = load_half(at(k + s, half));
                butterfly(a, b, w[k]);
                store_half(at(k, half), a);
                store_half(at(k + s, half), b);
            }
    }
}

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

// Copies between the planes and the interleaved buffer of eight lines. For
// columns the eight lanes of an element lie side by side in the plane; for
// rows they are eight rows apart, and 8 x 8 blocks are transposed on the way.
__attribute__((target("avx2"))) inline void transpose8(__m256 (&v)[8]) {
    const __m256 t0 = _mm256_unpacklo_ps(v[0], v[1]), t1 = _mm256_unpackhi_ps(v[0], v[1]);
    const __m256 t2 = _mm256_unpacklo_ps(v[2], v[3]), t3 = _mm256_unpackhi_ps(v[2], v[3]);
    const __m256 t4 = _mm256_unpacklo_ps(v[4], v[5]), t5 = _mm256_unpackhi_ps(v[4], v[5]);
    const __m256 t6 = _mm256_unpacklo_ps(v[6], v[7]), t7 = _mm256_unpackhi_ps(v[6], v[7]);
    const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44), u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
    const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44), u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
    v[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
    v[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
    v[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
    v[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
    v[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
    v[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
    v[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
    v[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

// Rows i..i+15 of a plane into the buffer, element e to slot reversed[e]:
// two 8 x 8 transposes for every eight elements.
__attribute__((target("avx2"))) void rows_in(const float* plane, int n, int i, const int* reversed, float* buffer) {
    for (int e0 = 0; e0 < n; e0 += 8)
        for (int half = 0; half < 2; ++half) {
            __m256 v[8];
            for (int l = 0; l < 8; ++l) v[l] = _mm256_loadu_ps(plane + std::size_t(i + 8 * half + l) * n + e0);
            transpose8(v);
            for (int e = 0; e < 8; ++e)
                _mm256_store_ps(buffer + std::size_t(reversed[e0 + e]) * element_floats + 8 * half, v[e]);
        }
}

__attribute__((target("avx2"))) void rows_out(const float* buffer, int n, int i, float* plane) {
    for (int e0 = 0; e0 < n; e0 += 8)
        for (int half = 0; half < 2; ++half) {
            __m256 v[8];
            for (int e = 0; e < 8; ++e) v[e] = _mm256_load_ps(buffer + std::size_t(e0 + e) * element_floats + 8 * half);
            transpose8(v);
            for (int l = 0; l < 8; ++l) _mm256_storeu_ps(plane + std::size_t(i + 8 * half + l) * n + e0, v[l]);
        }
}

// Columns j..j+15 of a plane into the buffer: element e of the sixteen is a
// whole cache line of the plane's row e.
__attribute__((target("avx2"))) void columns_in(const float* plane, int n, int j, const int* reversed, float* buffer) {
    for (int e = 0; e < n; ++e) {
        float* to = buffer + std::size_t(reversed[e]) * element_floats;
        const float* from = plane + std::size_t(e) * n + j;
        _mm256_store_ps(to, _mm256_loadu_ps(from));
        _mm256_store_ps(to + 8, _mm256_loadu_ps(from + 8));
    }
}

__attribute__((target("avx2"))) void columns_out(const float* buffer, int n, int j, float* plane) {
    for (int e = 0; e < n; ++e) {
        const float* from = buffer + std::size_t(e) * element_floats;
        float* to = plane + std::size_t(e) * n + j;
        _mm256_storeu_ps(to, _mm256_load_ps(from));
        _mm256_storeu_ps(to + 8, _mm256_load_ps(from + 8));
    }
}

// Columns x0 + j .. x0 + j + 15 of the image's square into the buffer, the
// bytes turned into floats on the way.
__attribute__((target("avx2"))) void pixel_columns_in(const std::uint8_t* square, int stride, int n, int j,
                                                      const int* reversed, float* buffer) {
    for (int e = 0; e < n; ++e) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(square + std::size_t(e) * stride + j));
        float* to = buffer + std::size_t(reversed[e]) * element_floats;
        _mm256_store_ps(to, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes)));
        _mm256_store_ps(to + 8, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(bytes, 8))));
    }
}

// Any n and any count of lines, one value at a time: for the small squares
// and processors without AVX2. Lanes past `count` repeat the last line.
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
    const bool blocks = cpu_has_avx2() && n >= lanes;  // whole blocks of sixteen lines
    // The interleaved buffer of eight lines, aligned for vector loads.
    AlignedVector<float> storage(std::size_t(n) * element_floats);
    float* re = storage.data();
    float* im = re + lanes;
    auto stages = [&] {
        if (cpu_has_avx2())
            stages_avx2(storage.data(), n, table.data());
        else
            stages_plain(storage.data(), n, table.data());
    };
    // Columns: line j is element (i, j), i = 0..n-1; its lanes are neighbours.
    for (int j = 0; j < n; j += lanes) {
        const int count = std::min(lanes, n - j);
        if (blocks) {
            columns_in(real.data(), n, j, reversed.data(), re);
            if (!real_input) columns_in(imaginary.data(), n, j, reversed.data(), im);
        } else {
            lines_in(real.data(), 1, std::size_t(n), j, count, n, reversed.data(), re);
            if (!real_input) lines_in(imaginary.data(), 1, std::size_t(n), j, count, n, reversed.data(), im);
        }
        if (real_input)
            for (int e = 0; e < n; ++e) std::fill_n(im + std::size_t(e) * element_floats, lanes, 0.0f);
        stages();
        if (blocks) {
            columns_out(re, n, j, real.data());
            columns_out(im, n, j, imaginary.data());
        } else {
            lines_out(re, 1, std::size_t(n), j, count, n, real.data());
            lines_out(im, 1, std::size_t(n), j, count, n, imaginary.data());
        }
    }
    // Rows: line i is element (i, j), j = 0..n-1.
    for (int i = 0; i < n; i += lanes) {
        const int count = std::min(lanes, n - i);
        if (blocks) {
            rows_in(real.data(), n, i, reversed.data(), re);
            rows_in(imaginary.data(), n, i, reversed.data(), im);
        } else {
            lines_in(real.data(), std::size_t(n), 1, i, count, n, reversed.data(), re);
            lines_in(imaginary.data(), std::size_t(n), 1, i, count, n, reversed.data(), im);
        }
        stages();
        if (blocks) {
            rows_out(re, n, i, real.data());
            rows_out(im, n, i, imaginary.data());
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

// m = sqrt(re^2 + im^2) / n in double from the float values, rounded to a
// float; the grey is 255 above 255, else m with its fraction dropped.
std::uint8_t magnitude_grey(float re, float im, int n) {
    const double r = re, i = im;
    const float m = float(std::sqrt(r * r + i * i) / n);
    return m > 255.0f ? 255 : std::uint8_t(m);
}

__attribute__((target("avx2"))) void magnitudes_avx2(const float* re, const float* im, int count, int n,
                                                     std::uint8_t* out) {
    // n is a power of two, so dividing by it and multiplying by 1/n are the
    // same exact scaling.
    const __m256d scale = _mm256_set1_pd(1.0 / double(n));
    const __m128 top = _mm_set1_ps(255.0f);
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m256d r = _mm256_cvtps_pd(_mm_loadu_ps(re + k)), i = _mm256_cvtps_pd(_mm_loadu_ps(im + k));
        const __m256d root = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(r, r), _mm256_mul_pd(i, i)));
        const __m128 m = _mm256_cvtpd_ps(_mm256_mul_pd(root, scale));
        const __m128 grey = _mm_blendv_ps(m, top, _mm_cmpgt_ps(m, top));
        const __m128i whole = _mm_cvttps_epi32(grey);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(whole, whole), whole);
        const std::int32_t four = _mm_cvtsi128_si32(bytes);
        std::memcpy(out + k, &four, 4);
    }
    for (; k < count; ++k) out[k] = magnitude_grey(re[k], im[k], n);
}

void magnitudes(const float* re, const float* im, int count, int n, std::uint8_t* out) {
    if (cpu_has_avx2()) {
        magnitudes_avx2(re, im, count, n, out);
        return;
    }
    for (int k = 0; k < count; ++k) out[k] = magnitude_grey(re[k], im[k], n);
}

}  // namespace

namespace {

// Output row i (centred: source row (i + h) mod n, its halves swapped).
void magnitude_row(const float* re, const float* im, int n, int h, std::uint8_t* out) {
    magnitudes(re + h, im + h, n - h, n, out);
    magnitudes(re, im, h, n, out + (n - h));
}

// The spectrum with the transform's first and last steps joined to the
// image: the column pass reads the square's bytes, and the row pass turns its
// sixteen rows into magnitudes at once, so that neither the loaded square
// nor the transformed planes make a trip through memory of their own. The
// values and operations are those of fft_2d.
__attribute__((target("avx2"))) void spectrum_in_blocks(std::span<std::uint8_t> pixels, int columns, int rows,
                                                        int stride, int n, int x0, int y0, int h, float* real,
                                                        float* imaginary) {
    const std::vector<int> reversed = bit_reversal(n);
    const std::vector<Twiddle> table = twiddles(n);
    AlignedVector<float> storage(std::size_t(n) * element_floats);
    float* re = storage.data();
    float* im = re + lanes;
    const std::uint8_t* square = pixels.data() + std::size_t(y0) * stride + x0;
    for (int j = 0; j < n; j += lanes) {
        pixel_columns_in(square, stride, n, j, reversed.data(), re);
        for (int e = 0; e < n; ++e) std::fill_n(im + std::size_t(e) * element_floats, lanes, 0.0f);
        stages_avx2(storage.data(), n, table.data());
        columns_out(re, n, j, real);
        columns_out(im, n, j, imaginary);
    }
    for (int y = 0; y < rows; ++y) std::fill_n(pixels.data() + std::size_t(y) * stride, columns, std::uint8_t(0));
    AlignedVector<float> rows_re(std::size_t(lanes) * n), rows_im(std::size_t(lanes) * n);
    for (int i = 0; i < n; i += lanes) {
        rows_in(real, n, i, reversed.data(), re);
        rows_in(imaginary, n, i, reversed.data(), im);
        stages_avx2(storage.data(), n, table.data());
        rows_out(re, n, 0, rows_re.data());
        rows_out(im, n, 0, rows_im.data());
        for (int l = 0; l < lanes; ++l) {
            const int output_row = (i + l + h) & (n - 1);
            magnitude_row(rows_re.data() + std::size_t(l) * n, rows_im.data() + std::size_t(l) * n, n, h,
                          pixels.data() + std::size_t(y0 + output_row) * stride + x0);
        }
    }
}

}  // namespace

bool compute_spectrum(std::span<std::uint8_t> pixels, int columns, int rows, int stride, bool centred) {
    const int n = spectrum_side(columns, rows);
    const int x0 = (columns - n) / 2, y0 = (rows - n) / 2;
    std::optional<AlignedArray<float>> real, imaginary;
    if (!memory_available(2 * std::size_t(n) * std::size_t(n) * sizeof(float))) return false;
    try {
        real.emplace(std::size_t(n) * std::size_t(n));
        imaginary.emplace(std::size_t(n) * std::size_t(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Centred, element (i, j) shows frequency ((j + h) mod n, (i + h) mod n).
    const int h = centred ? n / 2 : 0;
    if (cpu_has_avx2() && n >= lanes) {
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
