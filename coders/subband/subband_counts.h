// How often each quantised value of a band occurs, for its entropy.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "image_metrics.h"
#include "subband_kernels.h"

namespace subband_detail {

// How often each q occurs, over a range of values that widens as needed.
// Four tables, taken in turn, so that a run of equal values does not wait on
// its own last increment; the counts are added up for the entropy. A band
// coded in pieces (rows in chunks) counts each piece apart and merges them:
// the counts are integers, so the sum is the same in any order.
class ValueCounts {
public:
    static constexpr std::size_t ways = 4;

    // q[0..count-1], count >= 1, lie in `range`.
    void add_row(const std::int32_t* q, int count, QuantisedRange range) {
        if (range.low < low_ || range.high >= low_ + std::int64_t(width_)) widen(range.low, range.high);
        std::uint64_t* tables[ways];
        for (std::size_t w = 0; w < ways; ++w) tables[w] = counts_.data() + w * width_ - low_;
        int x = 0;
        for (; x + int(ways) <= count; x += int(ways))
            for (std::size_t w = 0; w < ways; ++w) ++tables[w][q[x + int(w)]];
        for (; x < count; ++x) ++tables[0][q[x]];
    }
    void merge(const ValueCounts& other) {
        widen(other.low_, other.low_ + std::int64_t(other.width_) - 1);
        for (std::size_t w = 0; w < ways; ++w)
            for (std::size_t i = 0; i < other.width_; ++i)
                counts_[w * width_ + std::size_t(other.low_ - low_) + i] += other.counts_[w * other.width_ + i];
    }
    // The entropy sums the counts in the order of the values, skipping
    // those that do not occur: the same whatever range the tables span.
    double entropy(std::uint64_t total) const {
        std::vector<std::uint64_t> sums(width_, 0);
        for (std::size_t w = 0; w < ways; ++w)
            for (std::size_t i = 0; i < width_; ++i) sums[i] += counts_[w * width_ + i];
        return entropy_of_counts(sums, total);
    }

private:
    void widen(std::int64_t low, std::int64_t high) {
        low = std::min(low, low_);
        high = std::max(high, low_ + std::int64_t(width_) - 1);
        const std::size_t width = std::size_t(high - low + 1);
        if (low == low_ && width == width_) return;
        std::vector<std::uint64_t> wider(ways * width, 0);
        for (std::size_t w = 0; w < ways; ++w)
            std::copy_n(counts_.begin() + std::ptrdiff_t(w * width_), width_,
                        wider.begin() + std::ptrdiff_t(w * width + std::size_t(low_ - low)));
        counts_ = std::move(wider);
        low_ = low;
        width_ = width;
    }
    std::int64_t low_ = 0;
    std::size_t width_ = 1;
    std::vector<std::uint64_t> counts_ = std::vector<std::uint64_t>(ways, 0);
};

}  // namespace subband_detail
