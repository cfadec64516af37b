/*
 * Computes spectra and two-dimensional transforms at each thread count, on both code paths, and
 * requires identical results. Framed builds a textured picture, spectrum_of cuts the image out of
 * it and transforms it, and expect_every_spectrum_the_same repeats that for linear and
 * logarithmic, centred and uncentred output. The comparisons are between thread counts, so they
 * show agreement, not that a spectrum is right.
 */
#include <vector>

#include <gtest/gtest.h>

#include "coder_paths.h"
#include "spectrum.h"
#include "threads_support.h"

namespace {

// Beside the odd sizes: squares cut into several chunks of rows and columns
// (256² and up; from 1024² a chunk is a single batch of sixteen lines), with
// a margin around the square and a stride wider than the image. The large
// ones are left to the plain build: under ThreadSanitizer 256² shows the same.
#if defined(__SANITIZE_THREAD__)
constexpr PictureSize chunked_sizes[] = {{256, 256}, {300, 270}};
#else
constexpr PictureSize chunked_sizes[] = {{256, 256}, {300, 270}, {530, 1030}, {1024, 1024}};
#endif

// A textured picture whose rows lie stride bytes apart, the extra bytes at each row's end being
// texture as well. The stride has to be declared before the pixels, because members are
// initialised in that order and the pixels are made from it.
struct Framed {
    PictureSize size;
    int stride;
    std::vector<std::uint8_t> pixels;

    explicit Framed(PictureSize picture_size, int extra = 0)
        : size(picture_size), stride(picture_size.columns + extra),
          pixels(textured_picture({stride, picture_size.rows})) {}
};

std::vector<std::uint8_t> spectrum_of(const Framed& picture, bool log_scaled, bool centred) {
    const auto [columns, rows] = picture.size;
    std::vector<std::uint8_t> pixels;
    // Packs the rows without their extra bytes: with 300 columns and a stride of 303, row 2 is the
    // 300 bytes from 606 on.
    for (int y = 0; y < rows; ++y)
        pixels.insert(pixels.end(), picture.pixels.begin() + std::ptrdiff_t(y) * picture.stride,
                      picture.pixels.begin() + std::ptrdiff_t(y) * picture.stride + columns);
    auto spectrum = log_scaled ? compute_log_spectrum({pixels, columns, rows}, centred)
                               : compute_spectrum({pixels, columns, rows}, centred);
    return spectrum ? spectrum.release_value() : std::vector<std::uint8_t>{};
}

void expect_every_spectrum_the_same(const Framed& picture) {
    for (bool log_scaled : {false, true})
        for (bool centred : {true, false})
            expect_same_at_every_thread_count([&] { return spectrum_of(picture, log_scaled, centred); },
                                              size_name(picture.size) + (log_scaled ? " log" : " linear") +
                                                  (centred ? " centred" : " uncentred"));
}

}  // namespace

TEST(SpectrumThreads, TheSpectraAreTheSameAtEveryThreadCount) {
    on_both_paths([] {
        for (PictureSize size : odd_sizes) expect_every_spectrum_the_same(Framed(size));
        for (PictureSize size : chunked_sizes) expect_every_spectrum_the_same(Framed(size, 3));
    });
}

TEST(SpectrumThreads, TheTransformIsTheSameAtEveryThreadCount) {
    struct Planes {
        std::vector<float> real, imaginary;
        // Compares the floats exactly, without a tolerance, so even a rounding difference between
        // thread counts fails.
        bool operator==(const Planes&) const = default;
    };
    on_both_paths([] {
        for (int n : {1, 8, 16, 256, 512}) {
            // Twice as many rows as columns give both planes from one picture: for n = 8, the
            // first 64 of 128 samples are the real part and the last 64 the imaginary. At n = 1
            // each plane is a single value.
            const std::vector<std::uint8_t> samples = textured_picture({n, 2 * n});
            const std::size_t count = std::size_t(n) * n;
            for (bool real_input : {false, true})
                expect_same_at_every_thread_count(
                    [&] {
                        // Made anew for each run, since fft_2d overwrites the planes with its
                        // result.
                        Planes planes{std::vector<float>(samples.begin(), samples.begin() + count),
                                      std::vector<float>(samples.begin() + count, samples.end())};
                        fft_2d(planes.real, planes.imaginary, n, real_input);
                        return planes;
                    },
                    "n " + std::to_string(n) + (real_input ? " real input" : " complex input"));
        }
    });
}
