/*
 * Runs coding techniques over their parameter ranges and gathers the measured points into sets of
 * curves. A technique's descriptor supplies plans, each a curve without points and the jobs that
 * code them; rd_run_plans() flattens the jobs into one list, shares it among lanes and puts the
 * points back in plan order. One RdTally passes through the whole run, counting finished points
 * and carrying a cancellation to every lane. rd_curves() does this for one technique, while
 * rd_best_curves() pools the candidates of all of them and keeps one curve for each.
 */
#include "rd_curves.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

#include "coded_figures.h"
#include "coder.h"
#include "parallel.h"
#include "rd_points.h"

Failure rd_cancellation() { return Failure{std::string(rd_cancelled)}; }

const char* rd_rate_counts_name(RdRateCounts counts) {
    switch (counts) {
        case RdRateCounts::fixed: return "fixed";
        case RdRateCounts::entropy: return "entropy";
        case RdRateCounts::file: return "file";
    }
    // Reached only by a value outside the enumeration; every enumerator returns above.
    return "";
}

// Called with mutex_ held.
bool RdTally::ask() {
    // Once cancelled, the callback is not asked again and the answer stays false. With an empty
    // callback nothing here cancels.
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
    // Raised under the same lock as the callback runs in, so two lanes finishing together report,
    // say, 5 and then 6, never 6 first.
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
    // sysconf gives -1 when it cannot tell; the result below then comes out as one point at a
    // time.
    const double memory = double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGESIZE));
    // For 8 GiB and a 512 x 512 picture, a point is reckoned at 8 MiB, so 512 fit in half the
    // memory and the thread count decides. The max avoids dividing by zero for an empty picture,
    // and the clamp needs a thread count of at least 1.
    const double fit = memory > 0 ? memory / 2.0 / (bytes_per_pixel * double(std::max<std::size_t>(pixels, 1))) : 1.0;
    return int(std::clamp(std::floor(fit), 1.0, double(thread_count())));
}

Result<std::vector<RdCurve>> rd_run_plans(std::vector<RdCurvePlan> plans, std::size_t pixels, RdTally& tally) {
    struct Job {
        std::size_t curve;
        // Points into plans, whose lists of points must stay unchanged until the lanes are done.
        const std::function<Result<RdPoint>(RdTally&)>* code;
    };
    std::vector<Job> jobs;
    for (std::size_t c = 0; c < plans.size(); ++c)
        for (const auto& code : plans[c].points) jobs.push_back({c, &code});
    // One slot for each job, sized beforehand: lanes write to different slots and need no lock. A
    // slot stays empty when its job was never run.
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
            // A failure is stored as well, so that the pass at the end can return it.
            results[k].emplace(std::move(point));
        }
    };
    const int lanes = rd_points_at_once(pixels);
    if (lanes == 1)
        lane(0);
    else
        parallel_for(std::size_t(lanes), lane);
    // Tested before the results, so a cancelled run reports the cancellation even if a point also
    // failed.
    if (tally.cancelled()) return rd_cancellation();
    std::vector<RdCurve> curves;
    for (RdCurvePlan& plan : plans) curves.push_back(std::move(plan.curve));
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        if (!results[k]) return rd_cancellation();
        if (!*results[k]) return std::move(*results[k]).failure();
        // Jobs were listed plan by plan, so walking them in order restores each curve's point
        // order whatever order the lanes finished in.
        curves[jobs[k].curve].points.push_back(**results[k]);
    }
    return curves;
}

Result<RdPoint> rd_point_against(int parameter, double bits_per_pixel, GreyView image,
                                 std::span<const std::uint8_t> coded) {
    const CodedQuality quality = TRY(measure_quality(image, coded));
    return rd_point_of(parameter, bits_per_pixel, quality);
}

const SeedSource rd_fixed_seed = [] { return std::uint16_t(0); };

std::string rd_blocks_text(int block) { return std::to_string(block) + " x " + std::to_string(block); }

RdCurveSet rd_frame(const CoderDescriptor& technique, const std::string& image_name) {
    RdCurveSet set;
    set.technique = &technique;
    // Only a default: the technique's frame() runs afterwards and may replace it.
    set.parameter_name = "bits";
    technique.frame(set, image_name);
    return set;
}

int rd_point_count(const CoderDescriptor& technique) { return technique.sweep_points; }

Result<RdCurveSet> rd_curves(const CoderDescriptor& technique, const NamedPicture& image, const RdOptions& options,
                             const RdProgress& progress) {
    RdCurveSet set = rd_frame(technique, image.name);
    RdTally tally(progress, rd_point_count(technique));
    TRY(tally.start());
    std::vector<RdCurvePlan> plans = TRY(technique.sweep(image, options));
    std::vector<RdCompanion> companions;
    // Copied out now because the plans are moved into rd_run_plans() below, and the companions are
    // needed once the points exist.
    for (const RdCurvePlan& plan : plans) companions.push_back(plan.companion);
    std::vector<RdCurve> curves = TRY(rd_run_plans(std::move(plans), image.picture.pixels.size(), tally));
    for (std::size_t c = 0; c < curves.size(); ++c) {
        // Copied, not moved, since the companion on the next line still reads the curve. A
        // companion's curve comes directly after the one it was made from.
        set.curves.push_back(curves[c]);
        if (companions[c]) set.curves.push_back(companions[c](curves[c]));
    }
    return set;
}

int rd_best_point_count() {
    int points = 0;
    // Each descriptor's best_points has to equal the points its best_candidates() plans, or the
    // progress total will not match the count.
    for (const CoderDescriptor* coder : coder_registry()) points += coder->best_points;
    return points;
}

// Every technique's candidates are coded together, then each keeps the one
// its descriptor chooses.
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
    std::vector<RdCurvePlan> plans;
    // If three techniques give 1, 4 and 1 candidates this holds 0, 1, 5, 6, and the second
    // technique's curves are 1 up to but not including 5.
    std::vector<std::size_t> firsts;  // each technique's first candidate, then the end
    for (const CoderDescriptor* coder : coder_registry()) {
        firsts.push_back(plans.size());
        std::vector<RdCurvePlan> candidates = TRY(coder->best_candidates(image, options));
        for (RdCurvePlan& plan : candidates) plans.push_back(std::move(plan));
    }
    // The closing entry lets firsts[t + 1] be read for the last technique too.
    firsts.push_back(plans.size());
    std::vector<RdCurve> curves = TRY(rd_run_plans(std::move(plans), image.picture.pixels.size(), tally));
    const auto registry = coder_registry();
    for (std::size_t t = 0; t < registry.size(); ++t) {
        const std::span<const RdCurve> candidates(curves.begin() + std::ptrdiff_t(firsts[t]),
                                                   curves.begin() + std::ptrdiff_t(firsts[t + 1]));
        // best_of answers with an index within the technique's own candidates, so firsts[t] is
        // added to reach the pooled list: a first of 1 and a best of 2 pick curve 3. Without
        // best_of the first candidate is taken, so each technique must supply at least one.
        const std::size_t best = registry[t]->best_of ? registry[t]->best_of(candidates) : 0;
        set.curves.push_back(std::move(curves[firsts[t] + best]));
    }
    return set;
}
