// LBG worked by hand on training sets small enough to follow every pass.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "test_support.h"
#include "vq.h"
#include "vq_lbg.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Doubles = std::vector<double>;

// Vectors of four equal components, one per value: distances are four times
// the squared difference of the values, and the principal axis of any set of
// them is (1, 1, 1, 1) / 2, the power iteration's start.
Bytes flat_vectors(const std::vector<int>& values) {
    Bytes vectors;
    for (const int t : values)
        for (int i = 0; i < 4; ++i) vectors.push_back(std::uint8_t(t));
    return vectors;
}

Doubles flat_codewords(const Doubles& values) {
    Doubles codewords;
    for (const double t : values)
        for (int i = 0; i < 4; ++i) codewords.push_back(t);
    return codewords;
}

// Two clusters, (10 + t, 20 + w, 30, 40) with t = 0 or 8 and w = -3, -1, 1, 3
// in each: about the centroid (14, 20, 30, 40) the covariance is diag(16, 5,
// 0, 0), t and w uncorrelated.
Bytes two_clusters() {
    Bytes vectors;
    for (const int t : {0, 8})
        for (const int w : {-3, -1, 1, 3})
            for (const int x : {10 + t, 20 + w, 30, 40}) vectors.push_back(std::uint8_t(x));
    return vectors;
}

std::vector<std::uint32_t> everyone(std::size_t count) {
    std::vector<std::uint32_t> members(count);
    for (std::size_t v = 0; v < count; ++v) members[v] = std::uint32_t(v);
    return members;
}

VqCodebook codebook_of(int dimension, Doubles codewords) { return VqCodebook{dimension, std::move(codewords)}; }

void expect_sizes(const std::vector<VqSizeFigures>& got, const std::vector<VqSizeFigures>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t s = 0; s < got.size(); ++s) {
        EXPECT_EQ(got[s].size, expected[s].size) << "size " << s;
        EXPECT_EQ(got[s].passes, expected[s].passes) << "size " << expected[s].size;
        EXPECT_EQ(got[s].reseeded, expected[s].reseeded) << "size " << expected[s].size;
        EXPECT_EQ(got[s].distortion, expected[s].distortion) << "size " << expected[s].size;
    }
}

TEST(VqLbgByHand, SplitFollowsThePrincipalAxisOfTwoClusters) {
    const Bytes T = two_clusters();
    const Doubles centroid = vq_centroid(T, 4, everyone(8));
    EXPECT_EQ(centroid, (Doubles{14, 20, 30, 40}));

    // S = diag(16, 5, 0, 0) from v = (1/2, ...): after 16 products v is
    // (16^16, 5^16, 0, 0) normalised, so its second component is
    // rho^16 = (5/16)^16 of the first; s = sqrt(|S v|), nearly 4.
    const VqSplitAxis split = vq_split_axis(T, everyone(8), centroid);
    const double rho16 = std::pow(5.0 / 16.0, 16), norm = std::sqrt(1.0 + rho16 * rho16);
    ASSERT_FALSE(split.fallback);
    ASSERT_EQ(split.axis.size(), 4u);
    EXPECT_NEAR(split.axis[0], 1.0 / norm, 1e-15);
    EXPECT_NEAR(split.axis[1], rho16 / norm, 1e-15);
    EXPECT_EQ(split.axis[2], 0.0);
    EXPECT_EQ(split.axis[3], 0.0);
    EXPECT_NEAR(split.spread, 4.0, 1e-12);

    // Split to (10, 20, 30, 40) and (18, 20, 30, 40), give or take 1e-7 on
    // the second component: the clusters' own centroids, where the first
    // pass at size 2 lands exactly. Each size-2 cell then splits along its
    // w: (0, 1, 0, 0) at once, s = sqrt(5); the first pass of size 4 (D = 80
    // - 32 sqrt(5)) moves the codewords to w = -2 and 2, the second gives D
    // = 8, more than 0.1 % less, the third the same 8 and stops.
    const Result<VqTraining> trained = vq_train(T, 4, 4);
    ASSERT_TRUE(trained) << trained.error();
    expect_sizes(trained->sizes, {{1, 2, 0, 168.0}, {2, 2, 0, 40.0}, {4, 3, 0, 8.0}});
    EXPECT_EQ(trained->codebook.codewords,
              (Doubles{10, 18, 30, 40, 10, 22, 30, 40, 18, 18, 30, 40, 18, 22, 30, 40}));

    const VqCodebook two = vq_split(T, codebook_of(4, centroid), std::vector<std::uint32_t>(8, 0));
    ASSERT_EQ(two.size(), 2);
    const double offset = split.spread * split.axis[1];
    EXPECT_EQ(two.codewords, (Doubles{14 - split.spread * split.axis[0], 20 - offset, 30, 40,
                                      14 + split.spread * split.axis[0], 20 + offset, 30, 40}));
}

// T = 0, 0, 0, 10, 11, 15 (flat). Size 1: c = 6, D = 4 * 230. Its split
// (+-sqrt(230 / 6) per component) separates {0, 0, 0} from {10, 11, 15}:
// codewords 0 and 12 after the first pass, D = 4 * (4 + 1 + 9) = 56 at the
// second and third. Size 4: {0, 0, 0} has no spread, so the fallback gives
// -0.5 and 0.5 (u = 1/2, s = 1), equally far from 0: a tie, which codeword 0
// wins, leaving codeword 1's cell empty. {10, 11, 15} splits to 12 -+
// sqrt(14 / 3).
const std::vector<int> with_an_empty_cell = {0, 0, 0, 10, 11, 15};

TEST(VqLbgByHand, AnEmptyCellIsReseededOnTheFarthestVectorAndRefinedAgain) {
    const Bytes T = flat_vectors(with_an_empty_cell);
    const VqAssignment at_two = {{0, 0, 0, 1, 1, 1}, {}};
    const VqCodebook four = vq_split(T, codebook_of(4, flat_codewords({0, 12})), at_two.indices);
    const double spread = std::sqrt(14.0 / 3.0);
    ASSERT_EQ(four.size(), 4);
    const Doubles expected_split = flat_codewords({-0.5, 0.5, 12 - spread, 12 + spread});
    for (std::size_t i = 0; i < expected_split.size(); ++i)
        EXPECT_NEAR(four.codewords[i], expected_split[i], 1e-12) << "component " << i;

    // The codebook after each pass: the first moves codeword 0 to 0, 2 to
    // 10.5 (10 and 11) and 3 to 15; codeword 1 keeps its place with its
    // empty cell. The second pass gives D = 4 * (0.25 + 0.25) = 2, the third
    // the same and stops.
    struct Stage {
        int pass_limit;
        Doubles codewords;
        double distortion;
    };
    for (const Stage& stage : {Stage{1, {0, 0.5, 10.5, 15}, -1.0}, Stage{2, {0, 0.5, 10.5, 15}, 2.0},
                               Stage{3, {0, 0.5, 10.5, 15}, 2.0}}) {
        VqCodebook codebook = four;
        const VqRefinement refined = vq_refine(T, codebook, VqSearchMethod::full, stage.pass_limit);
        EXPECT_EQ(refined.passes, stage.pass_limit);
        EXPECT_EQ(codebook.codewords, flat_codewords(stage.codewords)) << "after " << stage.pass_limit << " passes";
        if (stage.distortion >= 0) {
            EXPECT_EQ(refined.distortion, stage.distortion);
        }
        EXPECT_EQ(refined.last.indices[0], 0u) << "the tie goes to the lower index";
    }
    VqCodebook codebook = four;
    const VqRefinement refined = vq_refine(T, codebook, VqSearchMethod::full);
    EXPECT_EQ(refined.passes, 3);
    EXPECT_EQ(refined.last.indices, (std::vector<std::uint32_t>{0, 0, 0, 2, 2, 3}));
    EXPECT_EQ(refined.last.distances, (Doubles{0, 0, 0, 1, 1, 0}));

    // The reseed takes the first vector of largest distance, 10; the rerun
    // moves codeword 2 to 11 in one pass and stops at D = 0 in the next.
    EXPECT_EQ(vq_reseed(T, codebook, refined.last), 1);
    EXPECT_EQ(codebook.codewords, flat_codewords({0, 10, 10.5, 15}));

    const Result<VqTraining> trained = vq_train(T, 4, 4);
    ASSERT_TRUE(trained) << trained.error();
    expect_sizes(trained->sizes, {{1, 2, 0, 920.0}, {2, 3, 0, 56.0}, {4, 3 + 2, 1, 0.0}});
    EXPECT_EQ(trained->codebook.codewords, flat_codewords({0, 10, 11, 15}));
}

TEST(VqLbgByHand, EachReseedTakesTheFarthestVectorLeftByTheOnesBefore) {
    // One component, everything in cell 0 at 0: distances 0, 100, 400, 900.
    // Cell 1 takes 30; the distances become 0, 100, 100, 0, so cell 2 takes
    // the first of the two at 100, 10, not 30 again.
    const Bytes T = {0, 10, 20, 30};
    VqCodebook codebook = codebook_of(1, {0, 50, 60});
    const VqAssignment last = {{0, 0, 0, 0}, {0, 100, 400, 900}};
    EXPECT_EQ(vq_reseed(T, codebook, last), 2);
    EXPECT_EQ(codebook.codewords, (Doubles{0, 30, 10}));
}

TEST(VqLbgByHand, SpreadAtRightAnglesToTheStartFallsBackAndIsReseeded) {
    // (8, 12, 20, 20) and (12, 8, 20, 20) about (10, 10, 20, 20): S has
    // 4, -4 / -4, 4 in its corner and S (1, 1, 1, 1) / 2 = 0, so r = 0 at
    // once: the fallback +-(1/2, ...). Both vectors lie 9 from either half
    // and take codeword 0, which its first pass moves back to the centroid
    // (D 18, then 16 twice: three passes). Cell 1 is empty: reseeded on the
    // first vector, and the rerun parts them in two passes with D = 0.
    const Bytes T = {8, 12, 20, 20, 12, 8, 20, 20};
    const VqSplitAxis split = vq_split_axis(T, std::vector<std::uint32_t>{0, 1}, Doubles{10, 10, 20, 20});
    EXPECT_TRUE(split.fallback);
    EXPECT_EQ(split.axis, (Doubles{0.5, 0.5, 0.5, 0.5}));
    EXPECT_EQ(split.spread, 1.0);
    const Result<VqTraining> trained = vq_train(T, 4, 2);
    ASSERT_TRUE(trained) << trained.error();
    expect_sizes(trained->sizes, {{1, 2, 0, 16.0}, {2, 3 + 2, 1, 0.0}});
    EXPECT_EQ(trained->codebook.codewords, (Doubles{12, 8, 20, 20, 8, 12, 20, 20}));
}

TEST(VqLbgByHand, MoreCodewordsThanDistinctVectors) {
    // On from size 4's {0, 10, 11, 15}, every cell without spread: fallback
    // splits to -0.5, 0.5, 9.5, 10.5, 10.5, 11.5, 14.5, 15.5. Ties all the
    // way: 10 is 4 * 0.25 from codewords 2, 3 and 4 and takes 2; 11 is as
    // far from 3, 4 and 5 and takes 3; 15 takes 6. The first pass moves
    // those to 0, 10, 11, 15, the second finds D = 0; the empty cells 1, 4,
    // 5 and 7 are not reseeded, since every vector lies on its codeword.
    const Result<VqTraining> trained = vq_train(flat_vectors(with_an_empty_cell), 4, 8);
    ASSERT_TRUE(trained) << trained.error();
    ASSERT_EQ(trained->sizes.size(), 4u);
    expect_sizes({trained->sizes[3]}, {{8, 2, 0, 0.0}});
    EXPECT_EQ(trained->codebook.codewords, flat_codewords({0, 0.5, 10, 11, 10.5, 11.5, 15, 15.5}));
}

// Refinements of one component from a given codebook, worked by hand.
TEST(VqLbgByHand, RefinementStopsWhenDFallsByAtMostATenthOfAPercent) {
    struct Case {
        const char* name;
        Bytes vectors;
        Doubles start, codewords;
        std::vector<std::uint32_t> cells;
        int passes;
        double distortion;
    };
    Bytes with_far_cell = {2, 8, 17, 19, 32, 42, 45};
    std::vector<std::uint32_t> far_cells = {0, 0, 0, 1, 1, 1, 1};
    for (int pair = 0; pair < 9; ++pair) {
        with_far_cell.insert(with_far_cell.end(), {128, 255});
        far_cells.insert(far_cells.end(), {2, 2});
    }
    const Case cases[] = {
        // Pass 1: cells {2, 8} {17 .. 45}, D = 26 + 663 = 689, codewords to
        // 5 and 31. Pass 2: 17 moves to the first, D = 162 + 462 = 624, 65
        // less. Pass 3, from 9 and 34.5: 19 moves too, D = 386.75. Pass 4,
        // from 11.5 and 119 / 3: the same cells, D = 189 + 92.67; pass 5
        // equal, stop.
        {"converging", {2, 8, 17, 19, 32, 42, 45}, {3, 30}, {11.5, 119.0 / 3.0}, {0, 0, 0, 0, 1, 1, 1}, 5,
         189.0 + (std::pow(32 - 119.0 / 3, 2) + std::pow(42 - 119.0 / 3, 2) + std::pow(45 - 119.0 / 3, 2))},
        // The same with a far cell of 9 x {128, 255} (D = 72580.5 around
        // 191.5): pass 2's 65 less is now at most 0.001 * 73204.5, so the
        // refinement stops there, keeping pass 1's centroids although 17
        // changed cells.
        {"stopped early", with_far_cell, {3, 30, 191.5}, {5, 31, 191.5}, far_cells, 2, 162.0 + 462.0 + 72580.5},
        {"already zero", {7, 7, 7}, {7}, {7}, {0, 0, 0}, 1, 0.0},
    };
    for (const Case& c : cases) {
        VqCodebook codebook = codebook_of(1, c.start);
        const VqRefinement refined = vq_refine(c.vectors, codebook, VqSearchMethod::full);
        EXPECT_EQ(refined.passes, c.passes) << c.name;
        EXPECT_EQ(codebook.codewords, c.codewords) << c.name;
        EXPECT_EQ(refined.last.indices, c.cells) << c.name;
        if (c.distortion > 0) {
            EXPECT_NEAR(refined.distortion, c.distortion, 1e-9) << c.name;
        }
    }
}

// Lloyd's passes with nothing but the definition's steps, as many as it
// takes: the passes it needs, and the codebook after a given number.
struct PlainLloyd {
    int passes_to_settle = 0;
    Doubles after_limit;
};

PlainLloyd plain_lloyd(const Bytes& values, Doubles codebook, int limit) {
    PlainLloyd lloyd;
    double previous = INFINITY;
    for (int pass = 1;; ++pass) {
        std::vector<std::size_t> cell(values.size());
        double D = 0.0;
        for (std::size_t v = 0; v < values.size(); ++v) {
            for (std::size_t j = 1; j < codebook.size(); ++j)
                if (std::pow(values[v] - codebook[j], 2) < std::pow(values[v] - codebook[cell[v]], 2)) cell[v] = j;
            D += std::pow(values[v] - codebook[cell[v]], 2);
        }
        if (D == 0 || previous - D <= 0.001 * D) {
            lloyd.passes_to_settle = pass;
            if (pass <= limit) lloyd.after_limit = codebook;
            return lloyd;
        }
        previous = D;
        for (std::size_t j = 0; j < codebook.size(); ++j) {
            double sum = 0, count = 0;
            for (std::size_t v = 0; v < values.size(); ++v)
                if (cell[v] == j) sum += values[v], ++count;
            if (count > 0) codebook[j] = sum / count;
        }
        if (pass == limit) lloyd.after_limit = codebook;
    }
}

TEST(VqLbgByHand, ARefinementEndsAfterTwentyPasses) {
    // Sixty noise values from codewords 0, 1 and 2 take more than twenty
    // passes to settle; the refinement stops after the twentieth, whose
    // centroids it has already taken.
    const Bytes values = noise_bytes(60, 192);
    const PlainLloyd lloyd = plain_lloyd(values, {0, 1, 2}, vq_refine_pass_limit);
    ASSERT_GT(lloyd.passes_to_settle, vq_refine_pass_limit);
    VqCodebook codebook = codebook_of(1, {0, 1, 2});
    EXPECT_EQ(vq_refine(values, codebook, VqSearchMethod::full).passes, vq_refine_pass_limit);
    EXPECT_EQ(codebook.codewords, lloyd.after_limit);
}

}  // namespace
