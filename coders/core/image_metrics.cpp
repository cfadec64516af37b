/*
 * Compares two grey images and describes the grey values of one. Passes over pixels go through
 * chunk_parts, which hands out ranges of the image to parallel_for and returns one partial result
 * for each; the caller then merges these on its own thread. Error figures start from an exact
 * whole-number sum that is divided once, while entropy and the statistics are worked out from a
 * 256-entry histogram, so their floating-point work does not grow with the image. In comparisons
 * the length of the first image drives the loops, so the second must hold at least as many pixels.
 */
#include "image_metrics.h"

#include "parallel.h"

#include <array>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// Pixels per chunk of a pass over an image: 4096 x 4096 makes 256 chunks, and
// 256 x 256 is one, done in the caller. The figures are sums of whole
// numbers, so the chunks' partial sums add up to the same totals in any order.
// A chunk's squared differences, at most 2^16 255^2 < 2^32, fit 32 bits,
// which the compiler sums eight lanes at a time.
constexpr std::size_t chunk_pixels = std::size_t(1) << 16;
static_assert(chunk_pixels * 255 * 255 <= 0xFFFFFFFFu);

// Rounds up, so 65537 pixels make 2 chunks and 0 pixels make none.
std::size_t chunk_count(std::size_t pixels) { return (pixels + chunk_pixels - 1) / chunk_pixels; }

// Calls part(begin, end) for every chunk and returns the results in chunk order.
template <class Part, class Body>
std::vector<Part> chunk_parts(std::size_t pixels, Body body) {
    // All slots exist before the job starts, so each chunk writes its own element without a lock.
    // Part must be default constructible, and not bool, whose packed vector elements share
    // storage.
    std::vector<Part> parts(chunk_count(pixels));
    parallel_for(parts.size(), [&](std::size_t chunk) {
        const std::size_t begin = chunk * chunk_pixels;
        // The last chunk ends at the pixel count: of 65537 pixels, chunk 1 gets [65536, 65537).
        parts[chunk] = body(begin, std::min(pixels, begin + chunk_pixels));
    });
    return parts;
}

std::uint64_t squared_error_sum(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    std::uint64_t sum = 0;
    for (std::uint64_t part : chunk_parts<std::uint64_t>(a.size(), [&](std::size_t begin, std::size_t end) {
             std::uint32_t chunk_sum = 0;
             const std::uint8_t *first = a.data(), *second = b.data();
             for (std::size_t i = begin; i < end; ++i) {
                 // Signed, as the difference runs from -255 to 255.
                 const int d = int(first[i]) - int(second[i]);
                 chunk_sum += std::uint32_t(d * d);
             }
             return std::uint64_t(chunk_sum);
         }))
        sum += part;
    return sum;
}

double mse_of_sum(std::uint64_t sum, std::size_t pixels) { return pixels == 0 ? 0.0 : double(sum) / double(pixels); }

double psnr_of_mse(double mse) {
    // Equal images reach exactly 0, because the sum is a whole number, so no tolerance is needed;
    // this also keeps the division below from a zero divisor.
    if (mse == 0.0) return std::numeric_limits<double>::infinity();
    // An MSE of 65.025 gives 65025 / 65.025 = 1000, hence 30 dB.
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

// One chunk's counts in four interleaved tables, so that runs of one value do
// not wait on one counter; a chunk's counts fit 32 bits.
Histogram chunk_histogram(const std::uint8_t* values, std::size_t count) {
    std::array<std::array<std::uint32_t, 256>, 4> tables{};
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4)
        for (std::size_t k = 0; k < 4; ++k) ++tables[k][values[i + k]];
    // The up to three values left over go to table 0, which is as good as any since the tables are
    // added up next.
    for (; i < count; ++i) ++tables[0][values[i]];
    Histogram counts{};
    for (std::size_t v = 0; v < 256; ++v)
        counts[v] = std::uint64_t(tables[0][v]) + tables[1][v] + tables[2][v] + tables[3][v];
    return counts;
}

}  // namespace

double mean_squared_error(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    return mse_of_sum(squared_error_sum(a, b), a.size());
}

double psnr_db(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    return psnr_of_mse(mean_squared_error(a, b));
}

Histogram histogram(std::span<const std::uint8_t> values) {
    Histogram counts{};
    for (const Histogram& part : chunk_parts<Histogram>(values.size(), [&](std::size_t begin, std::size_t end) {
             return chunk_histogram(values.data() + begin, end - begin);
         }))
        for (std::size_t v = 0; v < 256; ++v) counts[v] += part[v];
    return counts;
}

double entropy_of_counts(std::span<const std::uint64_t> counts, std::uint64_t total) {
    // Without values there is nothing to divide by.
    if (total == 0) return 0.0;
    double bits = 0.0;
    const double n = double(total);
    // A zero count must be skipped: log2(0) is minus infinity, and 0 times that is NaN. Counts 2,
    // 1, 0, 1 of 4 give 0.5 + 0.5 + 0.5 = 1.5 bits.
    for (std::uint64_t count : counts)
        if (count) {
            const double p = double(count) / n;
            bits -= p * std::log2(p);
        }
    return bits;
}

double entropy_bits(std::span<const std::uint8_t> values) {
    return entropy_of_counts(histogram(values), values.size());
}

ImageStatistics image_statistics(std::span<const std::uint8_t> values) {
    ImageStatistics statistics;
    // The searches for the lowest and highest value below rely on this return: with every count 0
    // they would run off the table.
    if (values.empty()) return statistics;
    const Histogram counts = histogram(values);
    double sum = 0.0;
    for (int v = 0; v < 256; ++v) sum += double(v) * double(counts[std::size_t(v)]);
    statistics.mean = sum / double(values.size());
    double squares = 0.0;
    // A second pass over the histogram, since the deviations need the finished mean. Values 2 and
    // 4 have mean 3, squares 1 + 1 and so a standard deviation of 1.
    for (int v = 0; v < 256; ++v) {
        const double d = double(v) - statistics.mean;
        squares += d * d * double(counts[std::size_t(v)]);
    }
    statistics.standard_deviation = std::sqrt(squares / double(values.size()));
    int low = 0, high = 255;
    while (counts[std::size_t(low)] == 0) ++low;
    while (counts[std::size_t(high)] == 0) --high;
    statistics.minimum = low;
    statistics.maximum = high;
    statistics.entropy = entropy_of_counts(counts, values.size());
    return statistics;
}

ImageComparison compare_images(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    // One chunk's share of the comparison. Its zeros are also the right start for the totals, as
    // they change neither a sum nor a maximum.
    struct Part {
        std::uint64_t squares = 0;
        std::size_t differing = 0;
        int max_difference = 0;
    };
    Part whole;
    for (const Part& part : chunk_parts<Part>(a.size(), [&](std::size_t begin, std::size_t end) {
             const std::uint8_t *first = a.data(), *second = b.data();
             // Narrow counters for the inner loop; they are widened when the Part is built.
             std::uint32_t squares = 0, differing = 0;
             int largest = 0;
             for (std::size_t i = begin; i < end; ++i) {
                 const int d = std::abs(int(first[i]) - int(second[i]));
                 squares += std::uint32_t(d * d);
                 differing += d != 0 ? 1u : 0u;
                 largest = std::max(largest, d);
             }
             return Part{squares, differing, largest};
         })) {
        whole.squares += part.squares;
        whole.differing += part.differing;
        whole.max_difference = std::max(whole.max_difference, part.max_difference);
    }
    // Two empty images compare as equal: MSE 0 and infinite PSNR.
    ImageComparison comparison;
    comparison.mse = mse_of_sum(whole.squares, a.size());
    comparison.psnr = psnr_of_mse(comparison.mse);
    comparison.max_difference = whole.max_difference;
    comparison.differing = whole.differing;
    return comparison;
}

std::string format_psnr(double psnr) {
    if (std::isinf(psnr)) return "PSNR inf dB";
    char text[32];
    std::snprintf(text, sizeof text, "PSNR %.2f dB", psnr);
    return text;
}

std::string quality_line(const ImageComparison& comparison, std::optional<double> bits_per_pixel) {
    char mse[32];
    // The largest MSE of 8-bit images, 65025.00, makes 15 characters here, well within the buffer.
    std::snprintf(mse, sizeof mse, "MSE %.2f   ", comparison.mse);
    std::string line = mse + format_psnr(comparison.psnr);
    // Tests whether a rate was given, not its value: a rate of 0 still prints "0.00 bits/pixel".
    if (bits_per_pixel) {
        char bits[48];
        std::snprintf(bits, sizeof bits, "   %.2f bits/pixel", *bits_per_pixel);
        line += bits;
    }
    return line;
}
