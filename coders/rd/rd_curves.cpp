#include "rd_curves.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

#include "dpcm_fit.h"
#include "dpcm_tables.h"
#include "parallel.h"
#include "rd_points.h"
#include "vq.h"

Failure rd_cancellation() { return Failure{std::string(rd_cancelled)}; }

const char* rd_rate_counts_name(RdRateCounts counts) {
    switch (counts) {
        case RdRateCounts::fixed: return "fixed";
        case RdRateCounts::entropy: return "entropy";
        case RdRateCounts::file: return "file";
    }
    return "";
}

// Called with mutex_ held.
bool RdTally::ask() {
    if (cancelled_.load()) return false;
    if (progress_ && !progress_(done_, total_)) cancelled_ = true;
    return !cancelled_.load();
}

Result<void> RdTally::start() {
    std::lock_guard lock(mutex_);
    if (!ask()) return rd_cancellation();
    return {};
}

Result<void> RdTally::point_done() {
    std::lock_guard lock(mutex_);
    ++done_;
    if (!ask()) return rd_cancellation();
    return {};
}

bool RdTally::still_wanted() {
    std::lock_guard lock(mutex_);
    return ask();
}

int rd_points_at_once(std::size_t pixels) {
    // A point holds a few copies of the picture and, for the 9/7 bank, a plane
    // of doubles: 32 bytes a pixel bounds every coder. At most half the memory.
    constexpr double bytes_per_pixel = 32.0;
    const double memory = double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGESIZE));
    const double fit = memory > 0 ? memory / 2.0 / (bytes_per_pixel * double(std::max<std::size_t>(pixels, 1))) : 1.0;
    return int(std::clamp(std::floor(fit), 1.0, double(thread_count())));
}

Result<std::vector<RdCurve>> rd_run_plans(std::vector<RdCurvePlan> plans, std::size_t pixels, RdTally& tally) {
    struct Job {
        std::size_t curve;
        const std::function<Result<RdPoint>(RdTally&)>* code;
    };
    std::vector<Job> jobs;
    for (std::size_t c = 0; c < plans.size(); ++c)
        for (const auto& code : plans[c].points) jobs.push_back({c, &code});
    std::vector<std::optional<Result<RdPoint>>> results(jobs.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    // Each lane takes the next point not yet taken, so the points are taken in
    // order and every point before a failure is coded. A lane's coder runs its
    // own work in the lane; with one lane the points run one after another and
    // each coder spreads its work over the threads instead.
    auto lane = [&](std::size_t) {
        for (;;) {
            const std::size_t k = next.fetch_add(1);
            if (k >= jobs.size() || stop.load()) return;
            Result<RdPoint> point = (*jobs[k].code)(tally);
            if (point) {
                if (!tally.point_done()) stop = true;
            } else {
                stop = true;
            }
            results[k].emplace(std::move(point));
        }
    };
    const int lanes = rd_points_at_once(pixels);
    if (lanes == 1)
        lane(0);
    else
        parallel_for(std::size_t(lanes), lane);
    if (tally.cancelled()) return rd_cancellation();
    std::vector<RdCurve> curves;
    for (RdCurvePlan& plan : plans) curves.push_back(std::move(plan.curve));
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        if (!results[k]) return rd_cancellation();
        if (!*results[k]) return std::move(*results[k]).failure();
        curves[jobs[k].curve].points.push_back(**results[k]);
    }
    return curves;
}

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
                        " levels, steps 1, 2, 4 .. 64, weighted and one for every band";
            set.x_label = "bits per pixel (each band's samples times the entropy of its indices)";
            set.parameter_name = "step";
            break;
        case RdTechnique::vq:
            set.title = "Vector quantisation of " + image_name + ", LBG codebooks of 2^b, b = 1 .. " +
                        std::to_string(rd_vq_most_bits);
            set.x_label = "bits per pixel, b / k^2 for a b-bit index per k x k block (log2 scale)";
            set.x_log2 = true;
            break;
    }
    return set;
}

namespace {

// DPCM's four rows (one a model): the table's that the options or the
// image's name give, or fitted to the picture.
Result<std::vector<DpcmPredictionRow>> dpcm_rows(const NamedPicture& image, const RdOptions& options) {
    std::optional<int> table = options.dpcm_table_row;
    if (table && (*table < 0 || *table >= dpcm_image_count))
        return Failure{"no row " + std::to_string(*table) + " in the DPCM tables"};
    if (!table && !options.dpcm_fit)
        for (int k = 0; k < dpcm_image_count; ++k)
            if (dpcm_image_names[std::size_t(k)] == image.name) table = k;
    std::vector<DpcmPredictionRow> rows;
    for (int model = 0; model < dpcm_model_count; ++model) {
        if (table && !options.dpcm_fit)
            rows.push_back(dpcm_table_row(*table, model));
        else
            rows.push_back(TRY(dpcm_fit_row(image.picture, model)));
    }
    return rows;
}

bool names_a_test_image(std::string_view name) {
    for (std::string_view test : dpcm_image_names)
        if (test == name) return true;
    return false;
}

// Both block sizes, each trained on the image itself and on the other test images.
Result<void> add_vq_plans(std::vector<RdCurvePlan>& plans, const NamedPicture& image, const RdOptions& options) {
    const std::size_t expected = rd_training_names(image.name).size();
    if (options.vq_training.size() != expected)
        return Failure{"VQ trains on " + std::to_string(expected) + " other test images, not " +
                       std::to_string(options.vq_training.size())};
    const std::string others = names_a_test_image(image.name) ? "the other four" : "all five";
    for (int block : {2, 4}) {
        auto other_vectors =
            std::make_shared<const std::vector<std::uint8_t>>(TRY(vq_training_vectors(options.vq_training, block)));
        plans.push_back(rd_vq_plan(image.picture, block, nullptr, "the image"));
        plans.push_back(rd_vq_plan(image.picture, block, other_vectors, others));
    }
    return {};
}

Result<std::vector<RdCurvePlan>> technique_plans(RdTechnique technique, const NamedPicture& image,
                                                 const RdOptions& options) {
    std::vector<RdCurvePlan> plans;
    switch (technique) {
        case RdTechnique::pcm:
            for (double dither : {0.0, 1.0}) plans.push_back(rd_pcm_plan(image.picture, dither));
            break;
        case RdTechnique::dpcm: {
            const std::vector<DpcmPredictionRow> rows = TRY(dpcm_rows(image, options));
            for (int model = 0; model < dpcm_model_count; ++model)
                plans.push_back(rd_dpcm_plan(image.picture, rows[std::size_t(model)], model));
            break;
        }
        case RdTechnique::subsample:
            for (int taps : {0, 21}) plans.push_back(rd_subsample_plan(image.picture, taps));
            break;
        case RdTechnique::dct:
            for (int block : {4, 8, 16}) plans.push_back(rd_dct_plan(image.picture, block));
            break;
        case RdTechnique::jpeg:
            for (bool optimised : {false, true}) plans.push_back(rd_jpeg_plan(image.picture, optimised));
            break;
        case RdTechnique::subband:
            for (SubbandSteps steps : {SubbandSteps::weighted, SubbandSteps::uniform})
                for (SubbandFilter filter : {SubbandFilter::integer_53, SubbandFilter::irreversible_97})
                    plans.push_back(rd_subband_plan(image.picture, filter, rd_subband_levels, steps));
            break;
        case RdTechnique::vq: TRY(add_vq_plans(plans, image, options)); break;
    }
    return plans;
}

double summed_psnr(const RdCurve& curve) {
    double sum = 0.0;
    for (const RdPoint& point : curve.points) sum += point.psnr;
    return sum;
}

}  // namespace

int rd_point_count(RdTechnique technique) {
    switch (technique) {
        case RdTechnique::pcm: return 2 * 7;
        case RdTechnique::dpcm: return dpcm_model_count * 6;
        case RdTechnique::subsample: return 2 * 5;
        case RdTechnique::dct: return 3 * 8;
        case RdTechnique::jpeg: return 2 * 20;
        case RdTechnique::subband: return 4 * 7;
        case RdTechnique::vq: return 4 * rd_vq_most_bits;
    }
    return 0;
}

Result<RdCurveSet> rd_curves(RdTechnique technique, const NamedPicture& image, const RdOptions& options,
                             const RdProgress& progress) {
    RdCurveSet set = rd_frame(technique, image.name);
    RdTally tally(progress, rd_point_count(technique));
    TRY(tally.start());
    std::vector<RdCurvePlan> plans = TRY(technique_plans(technique, image, options));
    std::vector<RdCompanion> companions;
    for (const RdCurvePlan& plan : plans) companions.push_back(plan.companion);
    std::vector<RdCurve> curves = TRY(rd_run_plans(std::move(plans), image.picture.pixels.size(), tally));
    for (std::size_t c = 0; c < curves.size(); ++c) {
        set.curves.push_back(curves[c]);
        if (companions[c]) set.curves.push_back(companions[c](curves[c]));
    }
    return set;
}

int rd_best_point_count() { return 7 + dpcm_model_count * 6 + 5 + 8 + 20 + 2 * 7 + 2 * rd_vq_most_bits; }

// DPCM's four models are all coded, the one whose PSNR summed over b = 1 .. 6
// is highest kept; of the 9/7 bank at 3 and 5 levels and of VQ in 2 x 2 and
// 4 x 4 blocks (trained on the image, the codebook counted) the better by
// rd_better_curve, the first on a tie.
Result<RdCurveSet> rd_best_curves(const NamedPicture& image, const RdOptions& options, const RdProgress& progress) {
    RdCurveSet set;
    set.combined = true;
    set.title = "Every technique on " + image.name + " at its best setting";
    set.x_label = "bits per pixel (log2 scale), counted as each legend entry says: fixed code, entropy or file";
    set.note = "Entropy: the rate an ideal entropy coder would reach. File: a real file, headers included.";
    set.x_log2 = true;
    set.parameter_name = "parameter";
    RdTally tally(progress, rd_best_point_count());
    TRY(tally.start());
    const std::vector<DpcmPredictionRow> rows = TRY(dpcm_rows(image, options));
    std::vector<RdCurvePlan> plans;
    plans.push_back(rd_pcm_plan(image.picture, 0.0));
    for (int model = 0; model < dpcm_model_count; ++model)
        plans.push_back(rd_dpcm_plan(image.picture, rows[std::size_t(model)], model));
    plans.push_back(rd_subsample_plan(image.picture, 21));
    plans.push_back(rd_dct_plan(image.picture, 8));
    plans.push_back(rd_jpeg_plan(image.picture, true));
    for (int levels : {3, 5}) plans.push_back(rd_subband_plan(image.picture, SubbandFilter::irreversible_97, levels, SubbandSteps::weighted));
    for (int block : {4, 2}) plans.push_back(rd_vq_plan(image.picture, block, nullptr, "the image"));
    std::vector<RdCurve> curves = TRY(rd_run_plans(std::move(plans), image.picture.pixels.size(), tally));
    const std::size_t dpcm = 1, subsampling = dpcm + std::size_t(dpcm_model_count), subband = subsampling + 3,
                      vq = subband + 2;
    std::size_t best_model = dpcm;
    for (std::size_t k = dpcm + 1; k < subsampling; ++k)
        if (summed_psnr(curves[k]) > summed_psnr(curves[best_model])) best_model = k;
    const auto better_of = [&](std::size_t first) {
        return rd_better_curve(curves[first + 1], curves[first]) ? first + 1 : first;
    };
    for (std::size_t k : {std::size_t(0), best_model, subsampling, subsampling + 1, subsampling + 2, better_of(subband),
                          better_of(vq)})
        set.curves.push_back(std::move(curves[k]));
    return set;
}

std::vector<std::string> rd_training_names(std::string_view image_name) {
    std::vector<std::string> names;
    for (std::string_view name : dpcm_image_names)
        if (name != image_name) names.emplace_back(name);
    return names;
}
