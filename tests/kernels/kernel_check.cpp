/*
 * Draws the inputs that the kernel checks run on and compares what the two paths wrote. A check
 * fills its buffers from one Random, whose engine advances with each draw, so the order of the
 * calls decides the values a seed gives. After the plain and the AVX2 run, the outputs of both are
 * walked side by side, and the first value with other bits is reported by name and position. The
 * lists of lengths and the gathering of the coders' tables serve whatever runs the checks.
 */
#include "kernel_check.h"

#include <algorithm>
#include <cmath>

const char* path_name(Path path) { return path == Path::plain ? "plain" : "AVX2"; }

const char* fill_name(Fill fill) {
    switch (fill) {
        case Fill::random: return "random";
        case Fill::zeros: return "zeros";
        case Fill::highest: return "highest";
        case Fill::extremes: return "extremes";
        case Fill::halves: return "halves";
    }
    return "?";
}

int Random::integer(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }

double Random::real(double low, double high) { return std::uniform_real_distribution<double>(low, high)(engine_); }

// The draw is from 0 up to but not including 1, so a probability of 0 never comes true.
bool Random::chance(double probability) { return real(0.0, 1.0) < probability; }

void fill_bytes(std::span<std::uint8_t> values, Fill fill, Random& random) {
    for (std::uint8_t& v : values) switch (fill) {
            case Fill::random: v = std::uint8_t(random.integer(0, 255)); break;
            case Fill::zeros: v = 0; break;
            case Fill::highest: v = 255; break;
            case Fill::extremes: v = random.chance(0.5) ? 255 : 0; break;
            case Fill::halves: v = random.chance(0.5) ? 128 : 127; break;
        }
}

namespace {

template <class Real>
void fill_any_reals(std::span<Real> values, Fill fill, Random& random, double low, double high, double unit) {
    // The lowest and highest k for which (k + 1/2) unit lies in the range: for -1 to 1 and unit 1
    // they are -1 and 0, giving -0.5 and 0.5.
    const int first = int(std::ceil(low / unit - 0.5)), last = int(std::floor(high / unit - 0.5));
    for (std::size_t i = 0; i < values.size(); ++i) {
        double v = 0.0;
        switch (fill) {
            case Fill::random: v = random.real(low, high); break;
            // The two zeros compare equal as numbers but differ in their sign bit, which the
            // comparison of bytes sees.
            case Fill::zeros: v = i % 2 ? -0.0 : 0.0; break;
            case Fill::highest: v = high; break;
            case Fill::extremes: v = random.chance(0.5) ? high : low; break;
            // std::max keeps the bounds in order, as the distribution requires, when no k fits.
            case Fill::halves: v = (random.integer(first, std::max(first, last)) + 0.5) * unit; break;
        }
        values[i] = Real(v);
    }
}

}  // namespace

void fill_reals(std::span<double> values, Fill fill, Random& random, double low, double high, double unit) {
    fill_any_reals(values, fill, random, low, high, unit);
}

void fill_reals(std::span<float> values, Fill fill, Random& random, double low, double high, double unit) {
    fill_any_reals(values, fill, random, low, high, unit);
}

void fill_integers(std::span<std::int32_t> values, Fill fill, Random& random, std::int32_t low, std::int32_t high) {
    for (std::int32_t& v : values) switch (fill) {
            case Fill::random: v = random.integer(low, high); break;
            case Fill::zeros: v = 0; break;
            case Fill::highest: v = high; break;
            case Fill::extremes: v = random.chance(0.5) ? high : low; break;
            // For 0 to 255 the draw is 0 to 126 and the values 1 to 253. low / 2 must not exceed
            // high / 2 - 1.
            case Fill::halves: v = random.integer(low / 2, high / 2 - 1) * 2 + 1; break;
        }
}

std::string Outputs::Entry::place(std::size_t index) const {
    // The index counts from the buffer's start, guard included. This test comes first because
    // index - first is unsigned and would wrap.
    if (index < first) return name + ", in the guard before it";
    // Entries added without guards keep the largest count there is, so they never end up here.
    if (index - first >= count) return name + ", in the guard after its " + std::to_string(count) + " values";
    return name + "[" + std::to_string(index - first) + "]";
}

std::string first_difference(const Outputs& plain, const Outputs& avx2) {
    // Entries are paired by position, so both runs must add them in the same order.
    if (plain.entries_.size() != avx2.entries_.size()) return "the two calls named different outputs";
    for (std::size_t e = 0; e < plain.entries_.size(); ++e) {
        const Outputs::Entry& p = plain.entries_[e];
        const Outputs::Entry& a = avx2.entries_[e];
        if (p.name != a.name || p.bytes.size() != a.bytes.size()) return p.name + ": of another size";
        // Comparing bytes tells -0 from +0 and lets NaNs with the same bits agree, neither of
        // which == would do.
        for (std::size_t at = 0; at < p.bytes.size(); at += p.size)
            if (std::memcmp(p.bytes.data() + at, a.bytes.data() + at, p.size) != 0)
                return p.place(at / p.size) + ": plain " + p.describe(p.bytes.data() + at) + ", AVX2 " +
                       a.describe(a.bytes.data() + at);
    }
    return {};
}

std::vector<std::size_t> lengths_through(std::size_t first, std::size_t last) {
    std::vector<std::size_t> lengths;
    for (std::size_t n = first; n <= last; ++n) lengths.push_back(n);
    return lengths;
}

std::vector<std::size_t> repeated(const std::vector<std::size_t>& lengths, int times) {
    std::vector<std::size_t> all;
    for (int t = 0; t < times; ++t) all.insert(all.end(), lengths.begin(), lengths.end());
    return all;
}

std::vector<KernelTable> every_kernel_table() {
    return {pcm_kernel_table(),  dpcm_kernel_table(), subsample_kernel_table(), spectrum_kernel_table(),
            motion_kernel_table(), dct_kernel_table(), jpeg_kernel_table(),      subband_kernel_table(),
            vq_kernel_table(),   ssim_kernel_table()};
}
