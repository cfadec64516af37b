// The pieces rd_curves.cpp builds its sets from: one curve of one technique at
// one setting, and the count of points done that the progress callback hears.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "random_source.h"
#include "rd_curves.h"

// The count of points done, told to the progress callback. Points are coded
// on several threads at once: every call is serialised, so the callback hears
// one count at a time, rising, from whichever thread finished the point.
class RdTally {
public:
    RdTally(const RdProgress& progress, int total) : progress_(progress), total_(total) {}

    // Tells the count so far (0 before the first point) or, after a point,
    // one more; a failure with rd_cancelled when the callback says stop.
    Result<void> start();
    Result<void> point_done();
    // The same count again, from inside a long point: false to stop it.
    bool still_wanted();
    bool cancelled() const { return cancelled_.load(); }

private:
    bool ask();

    const RdProgress& progress_;
    std::mutex mutex_;
    int total_;
    int done_ = 0;
    std::atomic<bool> cancelled_{false};
};

Failure rd_cancellation();

// The frame of a technique's plot: title, axis and parameter's names.
RdCurveSet rd_frame(const CoderDescriptor& technique, const std::string& image_name);

// One curve as the points still to code: each job codes one setting and
// compares the result with the image. The jobs are independent of each other.
// A curve drawn beside a technique's curve from the same codings, in its own
// plot (not in the comparison of techniques).
using RdCompanion = std::function<RdCurve(const RdCurve& coded)>;

struct RdCurvePlan {
    RdCurve curve;  // named, with no points yet
    std::vector<std::function<Result<RdPoint>(RdTally& tally)>> points;
    RdCompanion companion;  // none: the curve stands alone
};

// A point's figures: `coded` against the picture.
Result<RdPoint> rd_point_against(int parameter, double bits_per_pixel, GreyView image,
                                 std::span<const std::uint8_t> coded);
// The coders start from a fresh random source, as a fresh demo run does, and
// have no channel errors, so the seed is never drawn; a fixed one keeps the
// calendar out all the same.
extern const SeedSource rd_fixed_seed;
// "4 x 4", as the curves' labels name a block size.
std::string rd_blocks_text(int block);

// Codes every point of the plans, on as many threads as the picture's size
// leaves memory for, and gives the curves in the plans' order. The first
// failing point in that order is the failure; cancelling gives rd_cancelled.
Result<std::vector<RdCurve>> rd_run_plans(std::vector<RdCurvePlan> plans, std::size_t pixels, RdTally& tally);
// How many points are coded at once for a picture of `pixels`: the thread
// count, fewer when each point's buffers would take too much of the memory.
int rd_points_at_once(std::size_t pixels);
