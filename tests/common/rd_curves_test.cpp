// The rate-distortion library: its points are the coders' own results, the
// best-of set is made of the techniques' curves, a lossless point survives
// into the table and the plot, and the progress callback counts and cancels.
#include "rd_curves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "block_dct.h"
#include "dpcm_code.h"
#include "dpcm_tables.h"
#include "image_metrics.h"
#include "jpeg_code.h"
#include "pcm_code.h"
#include "random_source.h"
#include "subband.h"
#include "subsample.h"
#include "svg_plot.h"
#include "tov_file.h"
#include "vq.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Loads each picture once. A std::map does not move its entries when others are added, so the
// returned reference stays good for the rest of the run. A picture that fails to load is reported
// and kept as an empty one, so it is not tried again.
const TovImage& test_image(const std::string& name) {
    static std::map<std::string, TovImage> loaded;
    if (!loaded.contains(name)) {
        auto image = load_tov_image(std::string(DATA_DIR) + "/" + name + ".TOV");
        EXPECT_TRUE(image) << name;
        loaded[name] = image ? *image : TovImage{};
    }
    return loaded.at(name);
}

RdImage view_of(const std::string& name) {
    const TovImage& image = test_image(name);
    return {image.pixels, image.size.columns, image.size.rows, name};
}

// The training pictures are the ones rd_training_names lists for this name, which leave out the
// picture itself.
RdOptions options_for(const std::string& name) {
    RdOptions options;
    for (const std::string& other : rd_training_names(name)) options.vq_training.push_back(view_of(other));
    return options;
}

// Each technique's curves on camm200, computed once for the tests below.
const RdCurveSet& camm200_curves(RdTechnique technique) {
    static std::map<RdTechnique, RdCurveSet> sets;
    // A technique that fails is reported here once and cached as an empty set; the tests that
    // index into it then stop at their own bounds checks.
    if (!sets.contains(technique)) {
        auto set = rd_curves(technique, view_of("camm200"), options_for("camm200"));
        EXPECT_TRUE(set) << set.error();
        sets[technique] = set ? *set : RdCurveSet{};
    }
    return sets.at(technique);
}

// What a direct call of a coder yields, in the form the curve points are checked against: its rate
// and its decoded picture.
struct Coded {
    double bits_per_pixel = 0.0;
    Bytes decoded;
};

// The same seed on every call, since the results are compared for exact equality.
const SeedSource zero_seed = [] { return std::uint16_t(0); };

// pcm_code works in place, so `decoded` starts as a copy of the picture. The rate is simply the
// bits per sample, with no entropy measured.
Coded pcm_direct(const Bytes& image, int bits, double dither) {
    Coded coded{double(bits), image};
    RandomSource fresh;
    pcm_code(coded.decoded, {bits, dither, 0.0}, fresh, zero_seed);
    return coded;
}

// The rate is the entropy of the quantiser indices, so it can be set only after coding has filled
// them. The coefficients and the error variance both come from table row 0 and must be for the
// same model. The size is fixed at 200 x 200, which fits camm200, the picture the cases use.
Coded dpcm_direct(const Bytes& image, int bits, int model) {
    Coded coded{0.0, image};
    Bytes difference(image.size()), indices(image.size());
    RandomSource fresh;
    EXPECT_TRUE(dpcm_code(coded.decoded, difference, 200, 200,
                          {bits, 0, model, dpcm_coefficients(0, model), dpcm_error_variance(0, model), 0.0}, fresh,
                          zero_seed, indices));
    coded.bits_per_pixel = entropy_bits(indices);
    return coded;
}

// Turns a coder's result into a Coded. The message after EXPECT_TRUE is evaluated only on failure,
// so error() is not called on a good result. A failed coder gives an empty Coded, and the test
// goes on to the next case.
template <class Results>
Coded from(Result<Results> results) {
    EXPECT_TRUE(results) << results.error();
    if (!results) return {};
    return {results->bits_per_pixel, results->decoded};
}

// `curve` and `point` are positions in the set rd_curves returns, so reordering or inserting
// curves or settings there means renumbering the cases.
struct DirectPoint {
    RdTechnique technique;
    std::size_t curve, point;
    std::function<Coded(const Bytes&)> code;
};

// A point or two of every technique, coded here by calling the coder itself.
TEST(RdCurves, PointsAreTheCodersOwnResults) {
    const DirectPoint cases[] = {
        {RdTechnique::pcm, 0, 3, [](const Bytes& im) { return pcm_direct(im, 4, 0.0); }},
        {RdTechnique::pcm, 1, 0, [](const Bytes& im) { return pcm_direct(im, 1, 1.0); }},
        {RdTechnique::dpcm, 1, 3, [](const Bytes& im) { return dpcm_direct(im, 4, 1); }},
        {RdTechnique::dpcm, 3, 5, [](const Bytes& im) { return dpcm_direct(im, 6, 3); }},
        {RdTechnique::subsample, 0, 1,
         [](const Bytes& im) {
             // Factor 4 keeps one pixel in 4 x 4 = 16 at 8 bits: 0.5 bits per pixel.
             Coded coded{8.0 / 16.0, im};
             subsample_image(coded.decoded, 200, 200, 4, 0, PrefilterWindow::hamming);
             return coded;
         }},
        {RdTechnique::subsample, 1, 4,
         [](const Bytes& im) {
             // Factor 32 keeps one pixel in 32 x 32 = 1024, again at 8 bits.
             Coded coded{8.0 / 1024.0, im};
             subsample_image(coded.decoded, 200, 200, 32, 21, PrefilterWindow::hamming);
             return coded;
         }},
        {RdTechnique::dct, 2, 3, [](const Bytes& im) { return from(dct_code(im, 200, 200, {16, 256, 8})); }},
        {RdTechnique::jpeg, 0, 9, [](const Bytes& im) { return from(jpeg_code(im, 200, 200, {50, false})); }},
        {RdTechnique::jpeg, 1, 19, [](const Bytes& im) { return from(jpeg_code(im, 200, 200, {100, true})); }},
        {RdTechnique::subband, 0, 0,
         [](const Bytes& im) {
             // The integer filter at step 1 loses nothing; the checks after the loop rely on this
             // being curve 0, point 0.
             return from(subband_code(im, 200, 200, {SubbandFilter::integer_53, 3, 1, 0, SubbandSteps::uniform}));
         }},
        {RdTechnique::subband, 1, 6,
         [](const Bytes& im) {
             return from(subband_code(im, 200, 200, {SubbandFilter::irreversible_97, 3, 64, 0, SubbandSteps::uniform}));
         }},
        {RdTechnique::vq, 2, 7, [](const Bytes& im) { return from(vq_code({im, 200, 200}, {}, {4, 8})); }},
        {RdTechnique::vq, 1, 2,
         [](const Bytes& im) {
             // This curve trains on the other pictures, so their vectors are gathered here just as
             // options_for lists them for the library. The vq case before it passes no training
             // vectors at all.
             std::vector<VqImage> others;
             for (const std::string& name : rd_training_names("camm200")) {
                 const TovImage& other = test_image(name);
                 others.push_back({other.pixels, other.size.columns, other.size.rows});
             }
             return from(vq_code({im, 200, 200}, vq_vectors(others, 2), {2, 3}));
         }},
    };
    const Bytes& original = test_image("camm200").pixels;
    for (const DirectPoint& c : cases) {
        const RdCurveSet& set = camm200_curves(c.technique);
        // Both bounds are asserted, not merely expected, because the next lines index with them.
        ASSERT_LT(c.curve, set.curves.size());
        ASSERT_LT(c.point, set.curves[c.curve].points.size());
        const RdPoint& point = set.curves[c.curve].points[c.point];
        const std::string where = set.curves[c.curve].label + ", point " + std::to_string(c.point);
        const Coded coded = c.code(original);
        const ImageComparison quality = compare_images(original, coded.decoded);
        // Exact equality of doubles is intended: both sides come from the same coder on the same
        // input, so any difference means a different setting or a different rate formula.
        EXPECT_EQ(point.bits_per_pixel, coded.bits_per_pixel) << where;
        EXPECT_EQ(point.mse, quality.mse) << where;
        EXPECT_EQ(point.psnr, quality.psnr) << where;
        EXPECT_EQ(set.curves[c.curve].technique, c.technique) << where;
        // The announced point count must equal the points over all the technique's curves, not
        // just those of the curve under test.
        std::size_t points = 0;
        for (const RdCurve& curve : set.curves) points += curve.points.size();
        EXPECT_EQ(std::size_t(rd_point_count(c.technique)), points) << where;
    }
    const RdPoint& lossless = camm200_curves(RdTechnique::subband).curves[0].points[0];
    // No error at all gives an infinite PSNR, which the table and the plot have to cope with.
    EXPECT_EQ(lossless.mse, 0.0);
    EXPECT_EQ(lossless.psnr, INFINITY);
}

// Equal infinities compare equal, so a lossless point matches itself. The four-iterator form of
// std::equal also rejects curves of different lengths.
bool same_points(const RdCurve& a, const RdCurve& b) {
    return a.label == b.label && a.technique == b.technique &&
           std::equal(a.points.begin(), a.points.end(), b.points.begin(), b.points.end(),
                      [](const RdPoint& p, const RdPoint& q) {
                          return p.parameter == q.parameter && p.bits_per_pixel == q.bits_per_pixel &&
                                 p.mse == q.mse && p.psnr == q.psnr;
                      });
}

// The combined set holds the techniques' own curves, DPCM's the model whose
// PSNR summed over its bits is highest.
TEST(RdCurves, BestCurvesAreTheTechniquesOwn) {
    // Empty options are enough here, although rd_curves refuses VQ without training pictures: the
    // combined set takes VQ's curve 2, which is coded without them.
    auto best = rd_best_curves(view_of("camm200"), {});
    ASSERT_TRUE(best) << best.error();
    EXPECT_TRUE(best->combined);
    const auto sum = [](const RdCurve& curve) {
        double total = 0;
        for (const RdPoint& point : curve.points) total += point.psnr;
        return total;
    };
    const std::vector<RdCurve>& models = camm200_curves(RdTechnique::dpcm).curves;
    // Of models with equal sums max_element gives the first.
    const std::size_t best_model =
        std::size_t(std::max_element(models.begin(), models.end(),
                                     [&](const RdCurve& a, const RdCurve& b) { return sum(a) < sum(b); }) -
                    models.begin());
    // The order counts: entry i is compared with curve i of the combined set, and the legend
    // checks below take index 4 to be JPEG.
    const std::pair<RdTechnique, std::size_t> expected[] = {
        {RdTechnique::pcm, 0}, {RdTechnique::dpcm, best_model}, {RdTechnique::subsample, 1}, {RdTechnique::dct, 1},
        {RdTechnique::jpeg, 1}, {RdTechnique::subband, 1},      {RdTechnique::vq, 2}};
    ASSERT_EQ(best->curves.size(), std::size(expected));
    int points = 0;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const RdCurve& own = camm200_curves(expected[i].first).curves.at(expected[i].second);
        EXPECT_TRUE(same_points(best->curves[i], own)) << own.label;
        points += int(best->curves[i].points.size());
    }
    // `points` holds just the chosen DPCM model's 6 points. The other three models are coded as
    // well, to be compared, so their 18 points belong to the work announced.
    EXPECT_EQ(points + 3 * 6, rd_best_point_count()) << "DPCM codes all four models";
    // A combined set puts the technique's name before the setting; a technique's own set leaves it
    // out.
    EXPECT_EQ(rd_legend_label(*best, best->curves[4]), "JPEG: optimised Huffman tables (K.2)");
    EXPECT_EQ(rd_legend_label(camm200_curves(RdTechnique::jpeg), best->curves[4]), "optimised Huffman tables (K.2)");
}

TEST(RdCurves, FailuresSayWhatIsMissing) {
    // The pixels of camm200 under a name the tables do not know, so that only the lookup by name
    // can fail.
    RdImage holiday = view_of("camm200");
    holiday.name = "holiday";
    auto no_row = rd_curves(RdTechnique::dpcm, holiday, {});
    ASSERT_FALSE(no_row);
    EXPECT_EQ(no_row.error(), "the DPCM tables have no coefficients for 'holiday'");
    RdOptions row_given;
    // Naming the row replaces the lookup by name. Row 0 must then give the very curve camm200 gets
    // by its name.
    row_given.dpcm_table_row = 0;
    auto with_row = rd_curves(RdTechnique::dpcm, holiday, row_given);
    ASSERT_TRUE(with_row) << with_row.error();
    EXPECT_TRUE(same_points(with_row->curves[2], camm200_curves(RdTechnique::dpcm).curves[2]));

    auto untrained = rd_curves(RdTechnique::vq, view_of("camm200"), {});
    ASSERT_FALSE(untrained);
    EXPECT_EQ(untrained.error(), "VQ trains on 4 other test images, not 0");
    // A listed picture is left out of its own training set, leaving 4 names; an unknown name
    // leaves out nothing and gets all 5.
    EXPECT_EQ(rd_training_names("lena200"), (std::vector<std::string>{"camm200", "zone200", "clown200", "baboon"}));
    EXPECT_EQ(rd_training_names("holiday").size(), 5u);
}

// --- Progress ---------------------------------------------------------------------

struct Heard {
    // Every count the callback was given, repeats included.
    std::vector<int> done;
    // No point count is negative, so a callback that is not called fails the comparison of totals.
    int total = -1;
};

// VQ's trainings ask again at the count so far; the combined set runs one.
TEST(RdCurves, ProgressCountsEveryPointInOrder) {
    using Run = std::function<Result<RdCurveSet>(const RdProgress&)>;
    // The three runs cover two single techniques and the combined set, which have different
    // sources for their totals.
    const std::pair<const char*, Run> runs[] = {
        {"pcm", [](const RdProgress& p) { return rd_curves(RdTechnique::pcm, view_of("camm200"), {}, p); }},
        {"jpeg", [](const RdProgress& p) { return rd_curves(RdTechnique::jpeg, view_of("camm200"), {}, p); }},
        {"all", [](const RdProgress& p) { return rd_best_curves(view_of("camm200"), {}, p); }}};
    for (const auto& [name, run] : runs) {
        Heard heard;
        auto set = run([&](int done, int total) {
            heard.done.push_back(done);
            heard.total = total;
            return true;
        });
        ASSERT_TRUE(set) << set.error();
        int points = 0;
        for (const RdCurve& curve : set->curves) points += int(curve.points.size());
        // The dropped DPCM models count as progress but are absent from the set's curves, so they
        // are added by hand.
        if (set->combined) points += 3 * 6;  // DPCM's other three models
        EXPECT_EQ(heard.total, points) << name;
        EXPECT_EQ(set->combined ? rd_best_point_count() : rd_point_count(set->technique), points) << name;
        ASSERT_FALSE(heard.done.empty());
        // The first call comes before any point is done and the last after all are, so n points
        // take at least n + 1 calls.
        EXPECT_EQ(heard.done.front(), 0) << name;
        EXPECT_EQ(heard.done.back(), points) << name;
        // Sorted rather than strictly rising, because a count may be told again while a training
        // runs.
        EXPECT_TRUE(std::is_sorted(heard.done.begin(), heard.done.end())) << name << ": counts never go back";
        for (int k = 0; k <= points; ++k)
            EXPECT_TRUE(std::count(heard.done.begin(), heard.done.end(), k)) << name << ": " << k << " of " << points;
        if (set->combined) {
            // The counts 0 to `points` make points + 1 distinct values; more calls than that prove
            // repeats.
            EXPECT_GT(heard.done.size(), std::size_t(points + 1)) << "asked during VQ's trainings too";
        }
    }
}

// Cancelling stops at once: the callback is not asked again, and the result
// is the cancellation, not half a set. VQ is also stopped inside a training.
TEST(RdCurves, CancellingStopsEarly) {
    // One case stops midway, after 5 points; the other at the very first call, where 0 < 0 is
    // already false.
    const std::pair<RdTechnique, int> cases[] = {{RdTechnique::dct, 5}, {RdTechnique::pcm, 0}};
    for (const auto& [technique, stop_at] : cases) {
        std::vector<int> heard;
        auto set = rd_curves(technique, view_of("camm200"), {}, [&](int done, int) {
            heard.push_back(done);
            return done < stop_at;
        });
        ASSERT_FALSE(set);
        EXPECT_EQ(set.error(), rd_cancelled);
        // The last count heard is the one answered with stop, and the next check makes sure it was
        // heard once.
        EXPECT_EQ(heard.back(), stop_at);
        EXPECT_EQ(std::count(heard.begin(), heard.end(), stop_at), 1) << "not asked after it said stop";
    }
    // Inside a VQ training: the count is told again while it runs, with no
    // point done in between. Stopping at the third such repeat ends the run,
    // whichever points the threads have done by then.
    int repeats = 0, asked_after = 0, last = -1;
    // Once set, `stopped` makes the callback refuse every later call and count it. `last` starts
    // at -1, so the first call, with count 0, is not taken for a repeat.
    bool stopped = false;
    auto vq = rd_best_curves(view_of("camm200"), {}, [&](int done, int) {
        // Counts the call and answers false in one expression: the incremented value is at least
        // 1, so it is not below 0.
        if (stopped) return bool(++asked_after < 0);
        // The increment runs only when the count repeats, so `repeats` is a tally of calls without
        // progress. At the third one `stopped` is set and this same call returns false.
        if (done == last && ++repeats == 3) stopped = true;
        last = done;
        return !stopped;
    });
    ASSERT_FALSE(vq);
    EXPECT_EQ(vq.error(), rd_cancelled);
    EXPECT_EQ(repeats, 3);
    EXPECT_EQ(asked_after, 0) << "not asked after it said stop";
}

// --- Showing them ------------------------------------------------------------------

TEST(RdCurves, TableAndPlotKeepALosslessPoint) {
    const RdCurveSet& subband = camm200_curves(RdTechnique::subband);
    const std::string csv = rd_csv(subband);
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "setting,step,bits_per_pixel,mse,psnr_db");
    // The leading newline ties the match to the start of a row, here the one with parameter 1.
    EXPECT_NE(csv.find("\n5/3 (integer) at 3 levels,1,"), std::string::npos);
    // The lossless point's row ends in a zero error and "inf", so it is written out rather than
    // skipped.
    EXPECT_NE(csv.find(",0.0000,inf\n"), std::string::npos);

    Plot plot = rd_plot(subband);
    EXPECT_FALSE(plot.infinity_label) << "a technique's own plot is drawn as it always was";
    EXPECT_EQ(plot.x.scale, AxisScale::linear);
    ASSERT_EQ(plot.curves.size(), 2u);
    // The plot keeps the infinite value as it is; what to do with it is left to the drawing.
    EXPECT_EQ(plot.curves[0].points[0].y, INFINITY);

    // A copy, since the cached set is shared with the other tests. Only the flag differs, so the
    // changes in the header, the rows and the labels below come from it alone.
    RdCurveSet combined = subband;
    combined.combined = true;
    const std::string combined_csv = rd_csv(combined);
    EXPECT_EQ(combined_csv.substr(0, combined_csv.find('\n')),
              "technique,setting,parameter,value,bits_per_pixel,mse,psnr_db");
    EXPECT_NE(combined_csv.find("\nsubband,5/3 (integer) at 3 levels,step,1,"), std::string::npos);
    // The label that makes the drawing show infinite points is set for a combined set and unset
    // for a single technique.
    EXPECT_EQ(rd_plot(combined).infinity_label, "lossless");
    EXPECT_EQ(rd_plot(combined).curves[1].label, "subband: 9/7 at 3 levels");
}

// The polyline's points, "x,y x,y ...", of the curve whose title is `label`.
std::vector<std::pair<double, double>> polyline_of(const std::string& svg, const std::string& label) {
    std::vector<std::pair<double, double>> points;
    // An unknown title gives an empty list, which the callers' size checks then catch.
    const std::size_t curve = svg.find("<title>" + label + "</title>");
    if (curve == std::string::npos) return points;
    // The 8 is the length of the attribute's opening, up to and including its quote.
    const std::size_t start = svg.find("points=\"", curve) + 8;
    const std::string text = svg.substr(start, svg.find('"', start) - start);
    double x = 0, y = 0;
    int read = 0;
    // %n stores how many characters were read, which is how far to move on. In "1.0,2.0 3.0,4.0"
    // the first pass reads 7, and the next one starts at the space, which %lf skips. The end of
    // the text gives a result other than 2 and ends the loop.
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
    // One curve ends in an infinite point; the other has one finite point and should look the same
    // either way.
    plot.curves = {{"coder", {{1.0, 20.0}, {2.0, 30.0}, {3.0, INFINITY}}}, {"other", {{1.0, 25.0}}}};
    const std::string left_out = plot_svg(plot);
    EXPECT_EQ(polyline_of(left_out, "coder").size(), 2u);
    EXPECT_EQ(left_out.find("lossless"), std::string::npos);

    plot.infinity_label = "lossless";
    const std::string drawn = plot_svg(plot);
    const auto points = polyline_of(drawn, "coder");
    ASSERT_EQ(points.size(), 3u);
    const std::size_t frame = drawn.find("<rect x=\"70.00\" y=\"");
    ASSERT_NE(frame, std::string::npos);
    // The 19 is the length of the searched text, so the number read is the frame's y.
    const double top = std::stod(drawn.substr(frame + 19));
    EXPECT_EQ(points[2].second, top) << "on the top edge";
    // SVG's y grows downwards, so the smaller value is the higher point.
    EXPECT_LT(points[2].second, points[1].second);
    EXPECT_GT(points[2].first, points[1].first);
    EXPECT_NE(drawn.find(">lossless</text>"), std::string::npos);
    EXPECT_EQ(polyline_of(drawn, "other").size(), 1u);
    // The finite points set the axis: the same ticks either way.
    EXPECT_EQ(drawn.substr(0, drawn.find("<g class=\"curve\"")), left_out.substr(0, left_out.find("<g class=\"curve\"")));
}

}  // namespace
