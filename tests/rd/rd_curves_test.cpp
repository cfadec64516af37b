// The rate-distortion library: its points are the coders' own results, the
// best-of set is made of the techniques' curves, a lossless point survives
// into the table and the plot, and the progress callback counts and cancels.
#include "rd_curves.h"
#include "rd_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "block_dct.h"
#include "dct_coder.h"
#include "dpcm_code.h"
#include "dpcm_coder.h"
#include "dpcm_fit.h"
#include "dpcm_tables.h"
#include "image_metrics.h"
#include "jpeg_code.h"
#include "jpeg_coder.h"
#include "pcm_code.h"
#include "pcm_coder.h"
#include "random_source.h"
#include "subband.h"
#include "subband_coder.h"
#include "subsample.h"
#include "subsample_coder.h"
#include "svg_plot.h"
#include "tov_file.h"
#include "vq.h"
#include "vq_coder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks the rate-distortion curves against the coders called directly, then how curves are read
// between their points, compared, and written as CSV and SVG. Coding is slow, so pictures and
// camm200's curve sets are kept in static maps filled on first use; any test can run first or
// alone. A std::map does not move its elements, so the references and views handed out stay valid
// while more are loaded. A picture that cannot be loaded records a failure and stays in the map as
// an empty one. Progress and cancelling are tested through callbacks that note each count they are
// told.
const TovImage& test_image(const std::string& name) {
    static std::map<std::string, TovImage> loaded;
    if (!loaded.contains(name)) {
        auto image = load_tov_image(std::string(DATA_DIR) + "/" + name + ".TOV");
        EXPECT_TRUE(image) << name;
        loaded[name] = image ? *image : TovImage{};
    }
    return loaded.at(name);
}

// Refers to the pixels in the cache, so the result can be passed on without keeping anything
// alive.
NamedPicture view_of(const std::string& name) { return {test_image(name).view(), name}; }

// VQ trains on the other test images and not on the one being coded: for lena200 these are
// camm200, zone200, clown200 and baboon.
RdOptions options_for(const std::string& name) {
    RdOptions options;
    for (const std::string& other : rd_training_names(name)) options.vq_training.push_back(test_image(other).view());
    return options;
}

// Each technique's curves on camm200, computed once for the tests below.
const RdCurveSet& camm200_curves(const CoderDescriptor& technique) {
    // Keyed by the descriptor's address, so a copy of a descriptor would count as another
    // technique and be computed again.
    static std::map<const CoderDescriptor*, RdCurveSet> sets;
    if (!sets.contains(&technique)) {
        auto set = rd_curves(technique, view_of("camm200"), options_for("camm200"));
        EXPECT_TRUE(set) << set.error();
        // After a failure an empty set is kept, and the index checks in the tests stop at it.
        sets[&technique] = set ? *set : RdCurveSet{};
    }
    return sets.at(&technique);
}

struct Coded {
    double bits_per_pixel = 0.0;
    Bytes decoded;
};

// Gives the same seed at every call, so a dithered coding can be repeated; its figures equal the
// curve's only if both draw the same random numbers.
const SeedSource zero_seed = [] { return std::uint16_t(0); };

// PCM's rate is its number of bits, with no entropy coding. The random source is new at each call,
// so the result does not depend on codings made before.
Coded pcm_direct(const Bytes& image, int bits, double dither) {
    Coded coded{double(bits), image};
    RandomSource fresh;
    coded.decoded = *pcm_code({image, 200, 200}, {bits, dither, 0.0}, fresh, zero_seed);
    return coded;
}

// The rate is the entropy of the quantiser's indices, which is why they are asked for.
// Coefficients and variance come from table row 0, which is camm200's, so this matches the curves
// of that picture only.
Coded dpcm_direct(const Bytes& image, int bits, int model) {
    RandomSource fresh;
    auto coded = dpcm_code({image, 200, 200},
                           {bits, 0, model, dpcm_coefficients(0, model), dpcm_error_variance(0, model), 0.0}, fresh,
                           zero_seed, DpcmIndices::wanted);
    EXPECT_TRUE(coded);
    return {entropy_bits(coded->indices), coded->decoded};
}

// Takes the result of any coder that reports bits_per_pixel and decoded. A failed one is recorded
// and becomes an empty Coded.
template <class Results>
Coded from(Result<Results> results) {
    EXPECT_TRUE(results) << results.error();
    if (!results) return {};
    return {results->bits_per_pixel, results->decoded};
}

struct DirectPoint {
    const CoderDescriptor* technique;
    // Positions in the set that rd_curves returns, so adding or moving a curve or a setting means
    // changing these numbers.
    std::size_t curve, point;
    std::function<Coded(const Bytes&)> code;
};

// A point or two of every technique, coded here by calling the coder itself.
TEST(RdCurves, PointsAreTheCodersOwnResults) {
    // The point index follows the setting: PCM and DPCM start at 1 bit, so point 3 is 4 bits;
    // subsampling doubles its factor from 2, so point 4 is 32; JPEG's quality goes up in steps of
    // 5, so point 9 is 50 and point 19 is 100.
    const DirectPoint cases[] = {
        {&pcm_coder, 0, 3, [](const Bytes& im) { return pcm_direct(im, 4, 0.0); }},
        {&pcm_coder, 1, 0, [](const Bytes& im) { return pcm_direct(im, 1, 1.0); }},
        {&dpcm_coder, 1, 3, [](const Bytes& im) { return dpcm_direct(im, 4, 1); }},
        {&dpcm_coder, 3, 5, [](const Bytes& im) { return dpcm_direct(im, 6, 3); }},
        {&subsample_coder, 0, 1,
         [](const Bytes& im) {
             // One 8-bit sample is kept of each 4 x 4 block, so the rate is 8 / 16 = 0.5 bits per
             // pixel.
             Coded coded{8.0 / 16.0, im};
             coded.decoded = *subsample_image({coded.decoded, 200, 200}, 4, 0, PrefilterWindow::hamming);
             return coded;
         }},
        {&subsample_coder, 1, 4,
         [](const Bytes& im) {
             Coded coded{8.0 / 1024.0, im};
             coded.decoded = *subsample_image({coded.decoded, 200, 200}, 32, 21, PrefilterWindow::hamming);
             return coded;
         }},
        {&dct_coder, 2, 3, [](const Bytes& im) { return from(dct_code({im, 200, 200}, {16, 256, 8})); }},
        {&jpeg_coder, 0, 9, [](const Bytes& im) { return from(jpeg_code({im, 200, 200}, {50, false})); }},
        {&jpeg_coder, 1, 19, [](const Bytes& im) { return from(jpeg_code({im, 200, 200}, {100, true})); }},
        {&subband_coder, 2, 0,
         [](const Bytes& im) {
             return from(subband_code({im, 200, 200}, {SubbandFilter::integer_53, 5, 1, 0, SubbandSteps::uniform}));
         }},
        {&subband_coder, 1, 6,
         [](const Bytes& im) {
             return from(subband_code({im, 200, 200}, {SubbandFilter::irreversible_97, 5, 64, 0, SubbandSteps::weighted}));
         }},
        {&vq_coder, 3, 7,
         [](const Bytes& im) {
             // With no training vectors the codebook is made from the image itself and has to be
             // sent, so the rate includes it. The next case is the same coding with the indices
             // alone counted.
             auto coded = vq_code({im, 200, 200}, {}, {4, 8});
             EXPECT_TRUE(coded && coded->codebook_sent);
             return Coded{coded->sent_bits_per_pixel(), coded->decoded};
         }},
        {&vq_coder, 4, 7, [](const Bytes& im) { return from(vq_code({im, 200, 200}, {}, {4, 8})); }},
        {&vq_coder, 2, 2,
         [](const Bytes& im) {
             // Training on the other pictures takes their vectors of the same 2 x 2 block size
             // that the coder is then given.
             std::vector<GreyView> others;
             for (const std::string& name : rd_training_names("camm200")) {
                 const TovImage& other = test_image(name);
                 others.push_back({other.pixels, other.size.columns, other.size.rows});
             }
             return from(vq_code({im, 200, 200}, vq_vectors(others, 2), {2, 3}));
         }},
    };
    const Bytes& original = test_image("camm200").pixels;
    for (const DirectPoint& c : cases) {
        const RdCurveSet& set = camm200_curves(*c.technique);
        ASSERT_LT(c.curve, set.curves.size());
        ASSERT_LT(c.point, set.curves[c.curve].points.size());
        const RdPoint& point = set.curves[c.curve].points[c.point];
        const std::string where = set.curves[c.curve].label + ", point " + std::to_string(c.point);
        const Coded coded = c.code(original);
        const ImageComparison quality = compare_images(original, coded.decoded);
        // Compared exactly and not within a tolerance, since the same coder on the same input has
        // to give the same figures.
        EXPECT_EQ(point.bits_per_pixel, coded.bits_per_pixel) << where;
        EXPECT_EQ(point.mse, quality.mse) << where;
        EXPECT_EQ(point.psnr, quality.psnr) << where;
        EXPECT_EQ(set.curves[c.curve].technique, c.technique) << where;
        std::size_t points = 0;  // a companion's points are coded once, for the curve before it
        for (const RdCurve& curve : set.curves)
            if (curve.label.find("(indices only)") == std::string::npos) points += curve.points.size();
        EXPECT_EQ(std::size_t(rd_point_count(*c.technique)), points) << where;
    }
    const RdPoint& lossless = camm200_curves(subband_coder).curves[2].points[0];
    EXPECT_EQ(lossless.mse, 0.0);
    // No error at all makes the PSNR infinite, and the point has to keep that value.
    EXPECT_EQ(lossless.psnr, INFINITY);
}


// Every figure must be equal. With both ends given, std::equal also refuses curves of different
// lengths, and two infinite PSNRs count as equal.
bool same_points(const RdCurve& a, const RdCurve& b) {
    return a.label == b.label && a.technique == b.technique &&
           std::equal(a.points.begin(), a.points.end(), b.points.begin(), b.points.end(),
                      [](const RdPoint& p, const RdPoint& q) {
                          return p.parameter == q.parameter && p.bits_per_pixel == q.bits_per_pixel &&
                                 p.mse == q.mse && p.psnr == q.psnr && p.ssim == q.ssim;
                      });
}

// The combined set holds the techniques' own curves: DPCM's the model whose
// PSNR summed over its bits is highest, subband's and VQ's the better of two
// by their mean PSNR over the rates both cover.
TEST(RdCurves, BestCurvesAreTheTechniquesOwn) {
    auto best = rd_best_curves(view_of("camm200"), {});
    ASSERT_TRUE(best) << best.error();
    EXPECT_TRUE(best->combined);
    // The four models have the same number of points, so the highest sum is also the highest mean.
    const auto sum = [](const RdCurve& curve) {
        double total = 0;
        for (const RdPoint& point : curve.points) total += point.psnr;
        return total;
    };
    const std::vector<RdCurve>& models = camm200_curves(dpcm_coder).curves;
    const std::size_t best_model =
        std::size_t(std::max_element(models.begin(), models.end(),
                                     [&](const RdCurve& a, const RdCurve& b) { return sum(a) < sum(b); }) -
                    models.begin());
    // The 9/7 bank with weighted steps at 3 levels is not in subband's own
    // plot (at 5 levels): its curve coded here.
    const GreyView camm200 = test_image("camm200").view();
    // An empty callback: nobody is told of the progress and nothing can cancel.
    const RdProgress silent;
    // The tally is told how many points are to come, here the 7 of the one subband plan; the 40000
    // below is the picture's 200 x 200 pixels.
    RdTally tally(silent, 7);
    auto three_levels = rd_run_plans(
        {rd_subband_plan(camm200, SubbandFilter::irreversible_97, 3, SubbandSteps::weighted)}, 40000, tally);
    ASSERT_TRUE(three_levels) << three_levels.error();
    const RdCurve& five_levels = camm200_curves(subband_coder).curves[1];
    // The order of the arguments matters, as a tie goes to the second curve.
    const RdCurve& better_subband = rd_better_curve(five_levels, three_levels->at(0)) ? five_levels : three_levels->at(0);
    const std::vector<RdCurve>& vq = camm200_curves(vq_coder).curves;  // [0] 2 x 2, [3] 4 x 4, codebooks counted
    const RdCurve& better_vq = rd_better_curve(vq[0], vq[3]) ? vq[0] : vq[3];
    // In the order of the combined set, since the comparison goes by position.
    const RdCurve* expected[] = {&camm200_curves(pcm_coder).curves[0],
                                 &models[best_model],
                                 &camm200_curves(subsample_coder).curves[1],
                                 &camm200_curves(dct_coder).curves[1],
                                 &camm200_curves(jpeg_coder).curves[1],
                                 &better_subband,
                                 &better_vq};
    ASSERT_EQ(best->curves.size(), std::size(expected));
    int points = 0;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_TRUE(same_points(best->curves[i], *expected[i])) << expected[i]->label;
        points += int(best->curves[i].points.size());
    }
    // The set holds fewer points than were coded: three DPCM models of 6 points, a subband curve
    // of 7 and a VQ curve of 10 were dropped, 35 in all, and the progress count includes them.
    EXPECT_EQ(points + 3 * 6 + 7 + 10, rd_best_point_count()) << "DPCM codes all four models, subband and VQ two each";
    EXPECT_EQ(best->curves[6].label, "4 x 4 trained on the image (codebook counted)") << "on camm200";
    // The same curve has two legends: the combined set puts the technique's name in front, while
    // the technique's own set leaves it out.
    EXPECT_EQ(rd_legend_label(*best, best->curves[4]), "JPEG: optimised Huffman tables (K.2) [file]");
    EXPECT_EQ(rd_legend_label(camm200_curves(jpeg_coder), best->curves[4]),
              "optimised Huffman tables (K.2) [file]");
    EXPECT_FALSE(best->note.empty());
}

// A picture the tables have no row for has its predictor fitted to it, as the
// DPCM demo does; a row can still be named, and a test image fitted too.
TEST(RdCurves, DpcmFitsWhereNoTableRowNamesThePicture) {
    // The pixels are camm200's and only the name is unknown, so any difference in the curves comes
    // from the choice of predictor.
    NamedPicture holiday = view_of("camm200");
    holiday.name = "holiday";
    auto fitted = rd_curves(dpcm_coder, holiday, {});
    ASSERT_TRUE(fitted) << fitted.error();
    RdOptions fit;
    fit.dpcm_fit = true;
    auto camm200_fitted = rd_curves(dpcm_coder, view_of("camm200"), fit);
    ASSERT_TRUE(camm200_fitted) << camm200_fitted.error();
    for (int model = 0; model < dpcm_model_count; ++model) {
        const auto row = dpcm_fit_row(holiday.picture, model);
        ASSERT_TRUE(row);
        RandomSource fresh;
        auto coded = dpcm_code(holiday.picture, {3, 0, model, row->coefficients, row->variance, 0.0}, fresh, zero_seed,
                               DpcmIndices::wanted);
        ASSERT_TRUE(coded);
        // Index 2 is the point at 3 bits, the setting coded just above.
        const RdPoint& point = fitted->curves[std::size_t(model)].points[2];
        EXPECT_EQ(point.bits_per_pixel, entropy_bits(coded->indices)) << model;
        EXPECT_EQ(point.mse, compare_images(holiday.picture.pixels, coded->decoded).mse) << model;
        // Fitting on request and fitting for want of a table row must end in the same curves, as
        // the pixels are the same.
        EXPECT_TRUE(same_points(camm200_fitted->curves[std::size_t(model)], fitted->curves[std::size_t(model)]));
    }
    auto tiny = rd_curves(dpcm_coder, {{std::span(holiday.picture.pixels).first(2), 2, 1}, "tiny"}, {});
    EXPECT_FALSE(tiny) << "too small to fit a predictor on";
}

TEST(RdCurves, FailuresSayWhatIsMissing) {
    NamedPicture holiday = view_of("camm200");
    holiday.name = "holiday";
    RdOptions row_given;
    // Row 0 belongs to camm200, so naming it for the renamed picture has to bring back camm200's
    // own curves.
    row_given.dpcm_table_row = 0;
    auto with_row = rd_curves(dpcm_coder, holiday, row_given);
    ASSERT_TRUE(with_row) << with_row.error();
    EXPECT_TRUE(same_points(with_row->curves[2], camm200_curves(dpcm_coder).curves[2]));

    auto untrained = rd_curves(vq_coder, view_of("camm200"), {});
    ASSERT_FALSE(untrained);
    EXPECT_EQ(untrained.error(), "VQ trains on 4 other test images, not 0");
    EXPECT_EQ(rd_training_names("lena200"), (std::vector<std::string>{"camm200", "zone200", "clown200", "baboon"}));
    // A name that is no test image leaves none out, so all five come back.
    EXPECT_EQ(rd_training_names("holiday").size(), 5u);
}

// --- Progress ---------------------------------------------------------------------

struct Heard {
    std::vector<int> done;
    // Stays at -1 if the callback is never called, which no real total can equal.
    int total = -1;
};

// VQ's trainings ask again at the count so far; the combined set runs one.
TEST(RdCurves, ProgressCountsEveryPointInOrder) {
    using Run = std::function<Result<RdCurveSet>(const RdProgress&)>;
    const std::pair<const char*, Run> runs[] = {
        {"pcm", [](const RdProgress& p) { return rd_curves(pcm_coder, view_of("camm200"), {}, p); }},
        {"jpeg", [](const RdProgress& p) { return rd_curves(jpeg_coder, view_of("camm200"), {}, p); }},
        {"all", [](const RdProgress& p) { return rd_best_curves(view_of("camm200"), {}, p); }}};
    for (const auto& [name, run] : runs) {
        Heard heard;
        // The callback notes what it is told and returns true, which means go on.
        auto set = run([&](int done, int total) {
            heard.done.push_back(done);
            heard.total = total;
            return true;
        });
        ASSERT_TRUE(set) << set.error();
        int points = 0;
        for (const RdCurve& curve : set->curves) points += int(curve.points.size());
        // The points coded for curves that did not get into the combined set, 18 + 7 + 10 = 35,
        // are counted in the total as well.
        if (set->combined) points += 3 * 6 + 7 + 10;  // DPCM's other three models, the other subband and VQ curves
        EXPECT_EQ(heard.total, points) << name;
        EXPECT_EQ(set->combined ? rd_best_point_count() : rd_point_count(*set->technique), points) << name;
        ASSERT_FALSE(heard.done.empty());
        // The first call comes before any point is done, so a run can be cancelled before it has
        // coded anything.
        EXPECT_EQ(heard.done.front(), 0) << name;
        EXPECT_EQ(heard.done.back(), points) << name;
        EXPECT_TRUE(std::is_sorted(heard.done.begin(), heard.done.end())) << name << ": counts never go back";
        // Every count from 0 to the total has to be heard at least once; a count that jumped by
        // two would still be sorted and pass the check above.
        for (int k = 0; k <= points; ++k)
            EXPECT_TRUE(std::count(heard.done.begin(), heard.done.end(), k)) << name << ": " << k << " of " << points;
        // One call for each count makes points + 1, so anything more is a repeated count.
        if (set->combined) {
            EXPECT_GT(heard.done.size(), std::size_t(points + 1)) << "asked during VQ's trainings too";
        }
    }
}

// Cancelling stops at once: the callback is not asked again, and the result
// is the cancellation, not half a set. VQ is also stopped inside a training.
TEST(RdCurves, CancellingStopsEarly) {
    // One run is stopped after some points, the other at the very first call, with 0 done.
    const std::pair<const CoderDescriptor*, int> cases[] = {{&dct_coder, 5}, {&pcm_coder, 0}};
    for (const auto& [technique, stop_at] : cases) {
        std::vector<int> heard;
        auto set = rd_curves(*technique, view_of("camm200"), {}, [&](int done, int) {
            heard.push_back(done);
            return done < stop_at;
        });
        ASSERT_FALSE(set);
        EXPECT_EQ(set.error(), rd_cancelled);
        EXPECT_EQ(heard.back(), stop_at);
        EXPECT_EQ(std::count(heard.begin(), heard.end(), stop_at), 1) << "not asked after it said stop";
    }
    // Inside a VQ training: the count is told again while it runs, with no
    // point done in between. Stopping at the third such repeat ends the run,
    // whichever points the threads have done by then.
    int repeats = 0, asked_after = 0, last = -1;
    bool stopped = false;
    auto vq = rd_best_curves(view_of("camm200"), {}, [&](int done, int) {
        // Counts a call that comes too late and still answers stop, as the incremented count is
        // never below 0.
        if (stopped) return bool(++asked_after < 0);
        // A repeat is a call with the same count as the call before. The third sets stopped, and
        // that same call already returns false; last starts at -1, so the first call with 0 is not
        // taken for a repeat.
        if (done == last && ++repeats == 3) stopped = true;
        last = done;
        return !stopped;
    });
    ASSERT_FALSE(vq);
    EXPECT_EQ(vq.error(), rd_cancelled);
    EXPECT_EQ(repeats, 3);
    EXPECT_EQ(asked_after, 0) << "not asked after it said stop";
}

// --- Reading them -----------------------------------------------------------------

RdCurve curve_of(std::vector<std::pair<double, double>> points) {
    RdCurve curve;
    // The SSIM is made the PSNR over 100, so one set of numbers can test the reading of both;
    // parameter and MSE are not needed and stay 0.
    for (auto [rate, psnr] : points) curve.points.push_back({0, rate, 0.0, psnr, psnr / 100.0});
    return curve;
}

// Between points the quality is linear in log2 of the rate; points come in
// any order; outside the curve, and at a lossless point, there is none.
TEST(RdReading, QualityBetweenPointsAndTheBetterCurve) {
    const RdCurve curve = curve_of({{4.0, 40.0}, {1.0, 20.0}, {2.0, 30.0}, {8.0, INFINITY}});
    // The square root of 2 is half way from 1 to 2 in log2, so it reads half way from 20 to 30 dB.
    // At 5 bits there is no value, because the next point up is the lossless one, and a rate of 0
    // has no logarithm.
    const std::pair<double, std::optional<double>> at[] = {
        {1.0, 20.0}, {2.0, 30.0}, {std::sqrt(2.0), 25.0}, {std::sqrt(8.0), 35.0}, {4.0, 40.0},
        {0.5, std::nullopt}, {5.0, std::nullopt}, {0.0, std::nullopt}};
    for (const auto& [rate, expected] : at) {
        const std::optional<double> psnr = rd_quality_at(curve, rate);
        ASSERT_EQ(psnr.has_value(), expected.has_value()) << rate;
        if (expected) {
            EXPECT_NEAR(*psnr, *expected, 1e-12) << rate;
        }
    }
    // The same place on the curve as the 25 dB above, read as SSIM.
    EXPECT_NEAR(*rd_quality_at(curve, std::sqrt(2.0), RdQuality::ssim), 0.25, 1e-12);
    // Linear in log2 rate from 20 to 40 dB over 1..4 bits/pixel: the mean is 30.
    EXPECT_NEAR(*rd_mean_quality(curve, 1.0, 4.0), 30.0, 1e-12);
    // The curve starts at 1 bit, so a mean from 0.5 is refused rather than taken over the part
    // that exists.
    EXPECT_FALSE(rd_mean_quality(curve, 0.5, 4.0));

    // Over the rates both cover, 1..4: 1 dB above everywhere is better, though
    // the other curve reaches further and higher.
    const RdCurve above = curve_of({{0.75, 22.0}, {4.0, 41.0}});
    const RdCurve wider = curve_of({{0.25, 5.0}, {1.0, 20.5}, {4.0, 39.5}, {16.0, 60.0}});
    EXPECT_TRUE(rd_better_curve(above, wider));
    EXPECT_FALSE(rd_better_curve(wider, above));
    EXPECT_FALSE(rd_better_curve(curve, curve)) << "a tie keeps the second";
    EXPECT_FALSE(rd_better_curve(curve_of({{16.0, 60.0}, {32.0, 70.0}}), curve)) << "no rates in common";
}

// With steps weighted by the band gains the 9/7 bank does what an
// orthonormal-like bank should: above the 5/3 bank and above its own
// one-step curve at every rate the curves share, on three photographs.
TEST(RdReading, WeightedNineSevenLiesAboveFiveThreeAndAboveOneStep) {
    for (const char* name : {"camm200", "lena200", "baboon"}) {
        auto set = rd_curves(subband_coder, view_of(name), {});
        ASSERT_TRUE(set) << set.error();
        // Returns a reference into the set. A missing label records a failure and falls back on
        // the first curve, so the reference is valid either way.
        const auto find = [&](const std::string& label) -> const RdCurve& {
            for (const RdCurve& curve : set->curves)
                if (curve.label == label) return curve;
            ADD_FAILURE() << "no curve " << label;
            return set->curves.front();
        };
        const RdCurve& weighted_97 = find("9/7 with weighted steps at 5 levels");
        const RdCurve& weighted_53 = find("5/3 (integer) with weighted steps at 5 levels");
        const RdCurve& uniform_97 = find("9/7 with one step at 5 levels");
        for (const RdCurve* other : {&weighted_53, &uniform_97}) {
            int compared = 0;
            // From 1/8 to 8 bits per pixel in 49 rates. The step of 1/8 is exact in binary, so the
            // sum does not drift and the last rate is reached.
            for (double log_rate = -3.0; log_rate <= 3.0; log_rate += 0.125) {
                const double rate = std::exp2(log_rate);
                const auto ours = rd_quality_at(weighted_97, rate), theirs = rd_quality_at(*other, rate);
                // Rates that either curve does not cover are passed over, as there is nothing to
                // compare.
                if (!ours || !theirs) continue;
                ++compared;
                EXPECT_GT(*ours, *theirs) << name << " at " << rate << " bits/pixel against " << other->label;
            }
            // Without this the loop could pass with nothing compared. More than 16 steps of 1/8 in
            // log2 means at least 17 rates, which span two doublings.
            EXPECT_GT(compared, 16) << name << ": the curves share a range of rates";
            EXPECT_TRUE(rd_better_curve(weighted_97, *other)) << name << " " << other->label;
        }
    }
}

// --- Showing them ------------------------------------------------------------------

TEST(RdCurves, TableAndPlotKeepALosslessPoint) {
    const RdCurveSet& subband = camm200_curves(subband_coder);
    const std::string csv = rd_csv(subband);
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "setting,step,bits_per_pixel,rate_counts,mse,psnr_db,ssim");
    EXPECT_NE(csv.find("\n5/3 (integer) with one step at 5 levels,1,"), std::string::npos);
    // The end of the lossless row: no error, a PSNR written as inf and an SSIM of 1.
    EXPECT_NE(csv.find(",entropy,0.0000,inf,1.000000\n"), std::string::npos);

    Plot plot = rd_plot(subband);
    EXPECT_FALSE(plot.infinity_label) << "a technique's own plot is drawn as it always was";
    EXPECT_EQ(plot.x.scale, AxisScale::linear);
    ASSERT_EQ(plot.curves.size(), 4u);
    // The plot's data keep the infinite value; what becomes of it is left to the drawing.
    EXPECT_EQ(plot.curves[2].points[0].y, INFINITY);

    // The same curves with only the flag changed, so the added columns, the technique in the
    // legends and the infinity label all follow from combined.
    RdCurveSet combined = subband;
    combined.combined = true;
    const std::string combined_csv = rd_csv(combined);
    EXPECT_EQ(combined_csv.substr(0, combined_csv.find('\n')),
              "technique,setting,parameter,value,bits_per_pixel,rate_counts,mse,psnr_db,ssim");
    EXPECT_NE(combined_csv.find("\nsubband,5/3 (integer) with one step at 5 levels,step,1,"), std::string::npos);
    EXPECT_EQ(rd_plot(combined).infinity_label, "lossless");
    EXPECT_EQ(rd_plot(combined).curves[1].label, "subband: 9/7 with weighted steps at 5 levels [entropy]");
}

// The polyline's points, "x,y x,y ...", of the curve whose title is `label`.
std::vector<std::pair<double, double>> polyline_of(const std::string& svg, const std::string& label) {
    std::vector<std::pair<double, double>> points;
    const std::size_t curve = svg.find("<title>" + label + "</title>");
    // A curve that is not drawn gives an empty list, which the callers' size checks catch.
    if (curve == std::string::npos) return points;
    // The 8 skips points=" itself, so the text begins at the first number.
    const std::size_t start = svg.find("points=\"", curve) + 8;
    const std::string text = svg.substr(start, svg.find('"', start) - start);
    double x = 0, y = 0;
    int read = 0;
    // The %n stores how many characters were read, and the pointer moves on by that many. The
    // blank before the next pair is skipped by %lf, and the loop ends when no full pair is left.
    for (const char* at = text.c_str(); std::sscanf(at, "%lf,%lf%n", &x, &y, &read) == 2; at += read)
        points.push_back({x, y});
    return points;
}

// With infinity_label a point at +infinity is drawn on the frame's top edge
// and labelled; without it, it is left out as before.
TEST(SvgPlot, InfiniteYOnTheTopEdgeWhenAsked) {
    Plot plot;
    plot.x = {"rate", AxisScale::linear};
    plot.y = {"PSNR", AxisScale::linear};
    plot.curves = {{"coder", {{1.0, 20.0}, {2.0, 30.0}, {3.0, INFINITY}}}, {"other", {{1.0, 25.0}}}};
    const std::string left_out = plot_svg(plot);
    // Of the curve's three points the infinite one is left out, and the two finite ones are still
    // joined.
    EXPECT_EQ(polyline_of(left_out, "coder").size(), 2u);
    EXPECT_EQ(left_out.find("lossless"), std::string::npos);

    plot.infinity_label = "lossless";
    const std::string drawn = plot_svg(plot);
    const auto points = polyline_of(drawn, "coder");
    ASSERT_EQ(points.size(), 3u);
    const std::size_t frame = drawn.find("<rect x=\"70.00\" y=\"");
    ASSERT_NE(frame, std::string::npos);
    // The 19 is the length of the text searched for, so the number read is the frame's y; stod
    // stops at the closing quote.
    const double top = std::stod(drawn.substr(frame + 19));
    EXPECT_EQ(points[2].second, top) << "on the top edge";
    // In SVG y grows downwards, so the smaller value is the higher point.
    EXPECT_LT(points[2].second, points[1].second);
    EXPECT_GT(points[2].first, points[1].first);
    EXPECT_NE(drawn.find(">lossless</text>"), std::string::npos);
    EXPECT_EQ(polyline_of(drawn, "other").size(), 1u);
    // The finite points set the axis: the same ticks either way.
    EXPECT_EQ(drawn.substr(0, drawn.find("<g class=\"curve\"")), left_out.substr(0, left_out.find("<g class=\"curve\"")));
}

}  // namespace
