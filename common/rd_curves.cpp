/*
 * Builds the sets of curves a plot draws: one technique at several settings, or every technique at
 * one setting each. A set gets its titles first, then a tally is made with the number of points
 * expected, started once and passed to each curve function, which reports to it after every coded
 * point. A failure or a stop from the progress callback travels up through TRY and ends the whole
 * run, so no partly filled set is returned. The point counts are written out by hand here and have
 * to agree with the loops of the curve functions.
 */
#include "rd_curves.h"

#include "dpcm_tables.h"
#include "rd_points.h"
#include "vq.h"

Failure rd_cancellation() { return Failure{std::string(rd_cancelled)}; }

// An empty callback can't cancel. The flag is only ever set, so once the callback has said stop,
// every later call answers false even if the callback changes its mind.
bool RdTally::ask() {
    if (progress_ && !progress_(done_, total_)) cancelled_ = true;
    return !cancelled_;
}

// Asks before any coding, so a run can be stopped at a count of 0 without computing a point.
Result<void> RdTally::start() {
    if (!ask()) return rd_cancellation();
    return {};
}

Result<void> RdTally::point_done() {
    // Counted before asking, so the last point reports done equal to total. A stop at that moment
    // still fails the run.
    ++done_;
    if (!ask()) return rd_cancellation();
    return {};
}

bool RdTally::still_wanted() { return ask(); }

// Fills in everything but the curves. "bits" is the parameter name unless a case replaces it, and
// the rate axis is linear unless a case asks for log2.
RdCurveSet rd_frame(RdTechnique technique, const std::string& image_name) {
    RdCurveSet set;
    set.technique = technique;
    set.parameter_name = "bits";
    switch (technique) {
        case RdTechnique::pcm:
            set.title = "PCM of " + image_name + ": PSNR against bits per pixel";
            set.x_label = "bits per pixel (b, the bits of each code word)";
            break;
        case RdTechnique::dpcm:
            set.title = "DPCM of " + image_name + " with 2^b levels, b = 1 .. 6";
            set.x_label = "bits per pixel (entropy of the quantiser indices)";
            break;
        case RdTechnique::subsample:
            set.title = "Subsampling of " + image_name + " by c = 2, 4, 8, 16, 32";
            // The rates run from 8 / 4 = 2 down to 8 / 1024, about 0.008, and each doubling of c
            // divides them by 4, so a log2 axis spaces them evenly.
            set.x_label = "bits per pixel, 8 / c^2 for one 8-bit sample per c x c block (log2 scale)";
            set.x_log2 = true;
            set.parameter_name = "factor";
            break;
        case RdTechnique::dct:
            set.title = "Block DCT of " + image_name + ", all kept, steps 1, 2, 4 .. 128";
            set.x_label = "bits per pixel (entropy of each coefficient's quantiser indices)";
            set.parameter_name = "step";
            break;
        case RdTechnique::jpeg:
            set.title = "Baseline JPEG of " + image_name + ", qualities 5, 10 .. 100";
            set.x_label = "bits per pixel (the JFIF file's size in bits / pixels)";
            set.parameter_name = "quality";
            break;
        case RdTechnique::subband:
            set.title = "Subband coding of " + image_name + ", " + std::to_string(rd_subband_levels) +
                        " levels, steps 1, 2, 4 .. 64";
            set.x_label = "bits per pixel (each band's samples times the entropy of its indices)";
            set.parameter_name = "step";
            break;
        case RdTechnique::vq:
            set.title = "Vector quantisation of " + image_name + ", LBG codebooks of 2^b, b = 1 .. " +
                        std::to_string(rd_vq_most_bits);
            // With k = 2 and 4 and b up to 10, the rates run from 1 / 16 = 0.0625 to 10 / 4 = 2.5.
            set.x_label = "bits per pixel, b / k^2 for a b-bit index per k x k block (log2 scale)";
            set.x_log2 = true;
            break;
    }
    return set;
}

namespace {

Result<int> dpcm_row(const RdImage& image, const RdOptions& options) {
    // A row given in the options wins over the image's name, which lets an image outside the
    // tables borrow a row's coefficients. It is range-checked here because it goes on as a table
    // index.
    if (options.dpcm_table_row) {
        if (*options.dpcm_table_row < 0 || *options.dpcm_table_row >= dpcm_image_count)
            return Failure{"no row " + std::to_string(*options.dpcm_table_row) + " in the DPCM tables"};
        return *options.dpcm_table_row;
    }
    for (int k = 0; k < dpcm_image_count; ++k)
        if (dpcm_image_names[std::size_t(k)] == image.name) return k;
    return Failure{"the DPCM tables have no coefficients for '" + image.name + "'"};
}

bool names_a_test_image(std::string_view name) {
    for (std::string_view test : dpcm_image_names)
        if (test == name) return true;
    return false;
}

Result<std::vector<std::uint8_t>> training_vectors(std::span<const RdImage> images, int block) {
    std::vector<VqImage> views;
    for (const RdImage& image : images) views.push_back({image.pixels, image.columns, image.rows});
    return vq_training_vectors(views, block);
}

// Both block sizes, each trained on the image itself and on the other test images.
Result<void> add_vq_curves(RdCurveSet& set, const RdImage& image, const RdOptions& options, RdTally& tally) {
    // A test image is left out of its own training set, so it expects one image fewer than any
    // other image does. Only the number is compared; the caller picks the images by
    // rd_training_names.
    const std::size_t expected = rd_training_names(image.name).size();
    if (options.vq_training.size() != expected)
        return Failure{"VQ trains on " + std::to_string(expected) + " other test images, not " +
                       std::to_string(options.vq_training.size())};
    const std::string others = names_a_test_image(image.name) ? "the other four" : "all five";
    for (int block : {2, 4}) {
        const std::vector<std::uint8_t> other_vectors = TRY(training_vectors(options.vq_training, block));
        // The empty span makes the image train on its own vectors.
        set.curves.push_back(TRY(rd_vq_curve(image, block, {}, "the image", tally)));
        set.curves.push_back(TRY(rd_vq_curve(image, block, other_vectors, others, tally)));
    }
    return {};
}

// Appends curves in a fixed order. The settings listed in each case, times the points of a curve,
// must equal rd_point_count for that technique.
Result<void> add_curves(RdCurveSet& set, const RdImage& image, const RdOptions& options, RdTally& tally) {
    switch (set.technique) {
        case RdTechnique::pcm:
            for (double dither : {0.0, 1.0}) set.curves.push_back(TRY(rd_pcm_curve(image, dither, tally)));
            break;
        case RdTechnique::dpcm: {
            const int row = TRY(dpcm_row(image, options));
            for (int model = 0; model < dpcm_model_count; ++model)
                set.curves.push_back(TRY(rd_dpcm_curve(image, row, model, tally)));
            break;
        }
        case RdTechnique::subsample:
            for (int taps : {0, 21}) set.curves.push_back(TRY(rd_subsample_curve(image, taps, tally)));
            break;
        case RdTechnique::dct:
            for (int block : {4, 8, 16}) set.curves.push_back(TRY(rd_dct_curve(image, block, tally)));
            break;
        case RdTechnique::jpeg:
            for (bool optimised : {false, true}) set.curves.push_back(TRY(rd_jpeg_curve(image, optimised, tally)));
            break;
        case RdTechnique::subband:
            for (SubbandFilter filter : {SubbandFilter::integer_53, SubbandFilter::irreversible_97})
                set.curves.push_back(TRY(rd_subband_curve(image, filter, tally)));
            break;
        case RdTechnique::vq: TRY(add_vq_curves(set, image, options, tally)); break;
    }
    return {};
}

// Sums are comparable only between curves with the same number of points. One point of infinite
// PSNR makes the whole sum infinite.
double summed_psnr(const RdCurve& curve) {
    double sum = 0.0;
    for (const RdPoint& point : curve.points) sum += point.psnr;
    return sum;
}

// All four models coded, the one whose PSNR summed over b = 1 .. 6 is highest kept.
Result<RdCurve> best_dpcm_curve(const RdImage& image, const RdOptions& options, RdTally& tally) {
    const int row = TRY(dpcm_row(image, options));
    std::optional<RdCurve> best;
    for (int model = 0; model < dpcm_model_count; ++model) {
        RdCurve curve = TRY(rd_dpcm_curve(image, row, model, tally));
        // The strict comparison keeps the lower-numbered model on a tie.
        if (!best || summed_psnr(curve) > summed_psnr(*best)) best = std::move(curve);
    }
    return std::move(*best);
}

}  // namespace

// Curves times points per curve: the DCT, for example, has 3 block sizes and the 8 steps 1, 2, 4
// .. 128, so 24. Change a range in a curve function and its factor here and in rd_best_point_count
// has to follow, or progress ends short of the total or runs past it.
int rd_point_count(RdTechnique technique) {
    switch (technique) {
        case RdTechnique::pcm: return 2 * 7;
        case RdTechnique::dpcm: return dpcm_model_count * 6;
        case RdTechnique::subsample: return 2 * 5;
        case RdTechnique::dct: return 3 * 8;
        case RdTechnique::jpeg: return 2 * 20;
        case RdTechnique::subband: return 2 * 7;
        case RdTechnique::vq: return 4 * rd_vq_most_bits;
    }
    return 0;
}

Result<RdCurveSet> rd_curves(RdTechnique technique, const RdImage& image, const RdOptions& options,
                             const RdProgress& progress) {
    RdCurveSet set = rd_frame(technique, image.name);
    RdTally tally(progress, rd_point_count(technique));
    TRY(tally.start());
    TRY(add_curves(set, image, options, tally));
    return set;
}

// All the DPCM models are counted, though one curve is kept, because each is coded and reported.
// With four models and 10 VQ bits the sum is 7 + 24 + 5 + 8 + 20 + 7 + 10 = 81.
int rd_best_point_count() { return 7 + dpcm_model_count * 6 + 5 + 8 + 20 + 7 + rd_vq_most_bits; }

// One curve per technique, at settings fixed here except for the DPCM model, which is chosen by
// coding them all.
Result<RdCurveSet> rd_best_curves(const RdImage& image, const RdOptions& options, const RdProgress& progress) {
    RdCurveSet set;
    set.combined = true;
    set.title = "Every technique on " + image.name + " at its best setting";
    set.x_label = "bits per pixel, as each technique's own plot counts them (log2 scale)";
    set.x_log2 = true;
    set.parameter_name = "parameter";
    RdTally tally(progress, rd_best_point_count());
    TRY(tally.start());
    set.curves.push_back(TRY(rd_pcm_curve(image, 0.0, tally)));
    set.curves.push_back(TRY(best_dpcm_curve(image, options, tally)));
    set.curves.push_back(TRY(rd_subsample_curve(image, 21, tally)));
    set.curves.push_back(TRY(rd_dct_curve(image, 8, tally)));
    set.curves.push_back(TRY(rd_jpeg_curve(image, true, tally)));
    set.curves.push_back(TRY(rd_subband_curve(image, SubbandFilter::irreversible_97, tally)));
    set.curves.push_back(TRY(rd_vq_curve(image, 4, {}, "the image", tally)));
    return set;
}

// Keeps the table's order. A name that isn't in the table removes nothing, so all the names come
// back.
std::vector<std::string> rd_training_names(std::string_view image_name) {
    std::vector<std::string> names;
    for (std::string_view name : dpcm_image_names)
        if (name != image_name) names.emplace_back(name);
    return names;
}
