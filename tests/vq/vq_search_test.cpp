// The fast nearest-codeword search against the plain full search: the same
// index and the same distance, to the bit, for every vector, on both paths,
// on random codebooks, on codebooks full of planted ties and on a real image.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "coder_paths.h"
#include "tov_file.h"
#include "vq.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every vector's index and distance (compared as bits) equal to the full search's.
void expect_same_as_full(const Bytes& vectors, const VqCodebook& codebook) {
    const VqAssignment full = vq_nearest_full(vectors, codebook);
    on_both_paths([&] {
        const VqAssignment fast = vq_nearest(vectors, codebook);
        ASSERT_EQ(fast.indices.size(), full.indices.size());
        ASSERT_EQ(fast.distances.size(), full.distances.size());
        for (std::size_t v = 0; v < full.indices.size(); ++v) {
            ASSERT_EQ(fast.indices[v], full.indices[v]) << "vector " << v;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.distances[v]), std::bit_cast<std::uint64_t>(full.distances[v]))
                << "vector " << v << ": " << fast.distances[v] << " against " << full.distances[v];
        }
    });
}

Bytes random_vectors(std::mt19937& random, std::size_t count, int dimension, int low = 0, int high = 255) {
    std::uniform_int_distribution<int> byte(low, high);
    Bytes vectors(count * std::size_t(dimension));
    for (auto& b : vectors) b = std::uint8_t(byte(random));
    return vectors;
}

VqCodebook random_codebook(std::mt19937& random, int size, int dimension, bool whole_numbers) {
    std::uniform_real_distribution<double> component(-20.0, 275.0);
    VqCodebook codebook{dimension, std::vector<double>(std::size_t(size) * std::size_t(dimension))};
    for (auto& c : codebook.codewords) c = whole_numbers ? std::round(component(random)) : component(random);
    return codebook;
}

struct Shape {
    int size, dimension;
};

// Random codebooks of every shape that matters: one codeword, a size that
// fills no group of four, the largest; d 1, 3 (odd), 4, 16 and 25.
const Shape shapes[] = {{1, 4}, {1, 16}, {2, 4}, {3, 16}, {5, 1}, {7, 3}, {16, 4}, {64, 16}, {255, 4},
                        {256, 16}, {1024, 4}, {1024, 16}, {33, 25}};

TEST(VqSearch, RandomCodebooksGiveTheFullSearchsAnswers) {
    std::mt19937 random(22);
    for (const Shape& shape : shapes)
        for (bool whole : {false, true}) {
            SCOPED_TRACE("M " + std::to_string(shape.size) + ", d " + std::to_string(shape.dimension) +
                         (whole ? ", whole-number components" : ""));
            const VqCodebook codebook = random_codebook(random, shape.size, shape.dimension, whole);
            expect_same_as_full(random_vectors(random, 2000, shape.dimension), codebook);
        }
}

// Ties of every kind, in every order of indices against the sorted order:
// - duplicates of a codeword, before and after it;
// - codewords that are vectors of the set (distance 0), duplicated too;
// - pairs mirrored about a vector (x + e, x - e: the same distance, keys
//   far apart; with e on every component the bound by the key is exact) and the permutations of a codeword about a constant vector
//   (the same distance and the same key);
// - whole-number codewords over a narrow range of bytes, where exact ties
//   between unrelated codewords are common.
TEST(VqSearch, PlantedTiesGoToTheLowestIndexAsInTheFullSearch) {
    std::mt19937 random(5);
    for (int dimension : {4, 16}) {
        SCOPED_TRACE("d " + std::to_string(dimension));
        const std::size_t d = std::size_t(dimension);
        Bytes vectors = random_vectors(random, 1500, dimension, 100, 104);
        for (int a : {0, 7, 101, 255}) vectors.insert(vectors.end(), d, std::uint8_t(a));  // constant vectors
        std::vector<double> words;
        const auto add = [&](const std::vector<double>& word) { words.insert(words.end(), word.begin(), word.end()); };
        const auto vector_at = [&](std::size_t v) {
            return std::vector<double>(vectors.begin() + std::ptrdiff_t(v * d), vectors.begin() + std::ptrdiff_t((v + 1) * d));
        };
        std::uniform_int_distribution<int> offset(-3, 3);
        for (int k = 0; k < 40; ++k) {
            std::vector<double> word(d);
            for (auto& c : word) c = 102.0 + offset(random);
            add(word);
        }
        for (std::size_t v : {3u, 10u, 3u, 400u}) add(vector_at(v));  // zero distances, one twice
        for (std::size_t v : {20u, 21u, 22u}) {
            std::vector<double> plus = vector_at(v), minus = plus;
            const std::size_t i = v % d;
            plus[i] += 2.5;
            minus[i] -= 2.5;
            add(plus);
            add(minus);
        }
        // x + t and x - t on every component: the key's bound is exact
        // there, so the pair ties on the bound itself.
        for (double t : {1.5, 0.1})
            for (std::size_t v : {30u, 31u}) {
                std::vector<double> plus = vector_at(v), minus = plus;
                for (std::size_t i = 0; i < d; ++i) plus[i] += t, minus[i] -= t;
                add(plus);
                add(minus);
            }
        const std::size_t built = words.size() / d;
        for (std::size_t j = 0; j < built; j += 3) add(std::vector<double>(words.begin() + std::ptrdiff_t(j * d), words.begin() + std::ptrdiff_t((j + 1) * d)));
        for (int a : {7, 101}) {  // permutations of one word, about the constant vectors
            std::vector<double> word(d);
            for (std::size_t i = 0; i < d; ++i) word[i] = a + double(i % 3) - 1.0;
            for (int p = 0; p < 4; ++p) {
                std::rotate(word.begin(), word.begin() + 1, word.end());
                add(word);
            }
        }
        // The same codewords again, reversed in index order, so that the
        // lowest index of a tie sits on either side of the sorted order.
        std::vector<double> reversed;
        for (std::size_t j = words.size() / d; j-- > 0;)
            reversed.insert(reversed.end(), words.begin() + std::ptrdiff_t(j * d), words.begin() + std::ptrdiff_t((j + 1) * d));
        expect_same_as_full(vectors, VqCodebook{dimension, words});
        expect_same_as_full(vectors, VqCodebook{dimension, reversed});
        // Every codeword the same: index 0 for all.
        expect_same_as_full(vectors, VqCodebook{dimension, std::vector<double>(9 * d, 102.5)});
    }
}

// A tie that rounding puts just past the bound: for this x and t the
// codewords x - t and x + t have the same computed distance D, and the
// computed (sum(x) - key(x - t))^2 exceeds d D by a few units in the last
// place. The search meets x + t first (its key lies above sum(x), where the
// walk starts), and x - t, the lower index, only after a group of codewords
// between them, by which time a bound without a margin for rounding would
// pass it over.
TEST(VqSearch, ATieJustPastTheRoundedBoundStillGoesToTheLowestIndex) {
    const Bytes x = {136, 117, 52, 162};
    const double t = 0.09176994910066061;
    std::vector<double> words;
    for (double sign : {-1.0, 1.0})
        for (std::uint8_t b : x) words.push_back(b + sign * t);  // index 0: x - t, index 1: x + t
    for (int k = 1; k <= 4; ++k)  // keys between those two, far in distance
        for (int i = 0; i < 4; ++i) words.push_back(x[std::size_t(i)] + (i % 2 ? -50.0 : 50.0) - (i == 3 ? 1e-4 * k : 0.0));
    words.insert(words.end(), 12, 0.0);  // three codewords far below, filling the group of x - t
    expect_same_as_full(x, VqCodebook{4, words});
    EXPECT_EQ(vq_nearest_full(x, VqCodebook{4, words}).indices[0], 0u);
}

// The same on the spread's bound: c = x + t (x_perp / |x_perp|) lies on it
// exactly, and for this x and t its computed bound, d (|c_perp| - |x_perp|)^2
// with the computed spreads, exceeds d D by a few units in the last place.
// Its twin, one component mirrored about x, has the same computed distance
// and a key below sum(x), so it is met first, in the groups about the start;
// c, the lower index, lies alone in a group beyond four far codewords of the
// same key, where a bound without a margin for rounding would pass it over.
TEST(VqSearch, ATieJustPastTheRoundedSpreadBoundStillGoesToTheLowestIndex) {
    const Bytes x = {121, 66, 189, 242};
    const std::vector<double> c = {120.52397223626824, 64.74243411670862, 189.49023754772375, 243.24335609929938};
    std::vector<double> twin = c;
    twin[2] = 188.50976245227625;
    std::vector<double> words;
    const auto add = [&](const std::vector<double>& word) { words.insert(words.end(), word.begin(), word.end()); };
    for (const std::vector<double>& offset : {std::vector<double>{50, -50, 50, -50}, {-50, 50, -50, 50},
                                              {50, 50, -50, -50}, {-50, -50, 50, 50}})
        add({x[0] + offset[0], x[1] + offset[1], x[2] + offset[2], x[3] + offset[3]});  // indices 0-3, key sum(x)
    add(c);     // 4
    add(twin);  // 5
    for (int k = 0; k < 3; ++k) add({x[0] - 60.0 + k, x[1] - 60.0 - k, x[2] - 60.0, x[3] - 60.0});  // 6-8, far below
    const VqCodebook codebook{4, words};
    const VqAssignment full = vq_nearest_full(x, codebook);
    ASSERT_EQ(full.indices[0], 4u);
    ASSERT_EQ(vq_nearest_full(x, VqCodebook{4, twin}).distances[0], full.distances[0]);  // a tie
    expect_same_as_full(x, codebook);
}

// Codewords the bounds leave to the full search, and distances whose squares
// fall below the normal range (1e-200 squared is 0): still its answers.
TEST(VqSearch, ExtremeComponentsGiveTheFullSearchsAnswers) {
    const Bytes vectors = {0, 0, 0, 0, 1, 2, 3, 4, 255, 255, 255, 255};
    const double huge = 1e200, infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::vector<double>> codebooks = {
        {1e-200, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4},                 // a zero distance by underflow, then an exact one
        {0, 0, 0, 1e-300, 0, 0, 0, 0},                              // the same with the exact zero second
        {huge, 0, 0, 0, 0, 0, 0, 0},                                // beyond the bounds' range
        {infinity, 0, 0, 0, 3, 3, 3, 3},                            // not finite
        {nan, 0, 0, 0, 3, 3, 3, 3},                                 // not a number: index 0, as the full search says
        {-huge, -huge, -huge, -huge, huge, huge, huge, huge},       // every distance infinite
    };
    for (const auto& words : codebooks) expect_same_as_full(vectors, VqCodebook{4, words});
}

// 4 x 4 blocks of a test image against a codebook drawn from its own blocks
// and moved a little, as training makes them: many near ties, many equal keys.
TEST(VqSearch, RealImageBlocksGiveTheFullSearchsAnswers) {
    const auto image = load_tov_image(std::string(DATA_DIR) + "/lena200.TOV");
    ASSERT_TRUE(image) << image.error();
    const int columns = image->size.columns, rows = image->size.rows;
    for (int k : {2, 4}) {
        Bytes vectors;
        for (int by = 0; by + k <= rows; by += k)
            for (int bx = 0; bx + k <= columns; bx += k)
                for (int y = 0; y < k; ++y)
                    for (int x = 0; x < k; ++x)
                        vectors.push_back(image->pixels[std::size_t(by + y) * std::size_t(columns) + std::size_t(bx + x)]);
        std::mt19937 random(static_cast<unsigned>(k));
        const std::size_t d = std::size_t(k * k), count = vectors.size() / d;
        std::uniform_int_distribution<std::size_t> pick(0, count - 1);
        std::uniform_int_distribution<int> nudge(0, 3);
        VqCodebook codebook{k * k, {}};
        for (int j = 0; j < 256; ++j) {
            const std::size_t v = pick(random);
            for (std::size_t i = 0; i < d; ++i) codebook.codewords.push_back(vectors[v * d + i] + nudge(random) * 0.25);
        }
        SCOPED_TRACE("k " + std::to_string(k));
        expect_same_as_full(vectors, codebook);
    }
}

TEST(VqSearch, NoVectorsGiveAnEmptyAssignment) {
    on_both_paths([] {
        const VqAssignment none = vq_nearest({}, VqCodebook{4, std::vector<double>(8, 1.0)});
        EXPECT_TRUE(none.indices.empty());
        EXPECT_TRUE(none.distances.empty());
    });
}

}  // namespace
