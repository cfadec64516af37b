// The pieces rd_curves.cpp builds its sets from: one curve of one technique at
// one setting, and the count of points done that the progress callback hears.
#pragma once

#include <span>

#include "rd_curves.h"
#include "subband.h"

class RdTally {
public:
    RdTally(const RdProgress& progress, int total) : progress_(progress), total_(total) {}

    // Tells the count so far (0 before the first point) or, after a point,
    // one more; a failure with rd_cancelled when the callback says stop.
    Result<void> start();
    Result<void> point_done();
    // The same count again, from inside a long point: false to stop it.
    bool still_wanted();
    bool cancelled() const { return cancelled_; }

private:
    bool ask();

    const RdProgress& progress_;
    int total_;
    int done_ = 0;
    bool cancelled_ = false;
};

Failure rd_cancellation();

// The frame of a technique's plot: title, axis and parameter's names.
RdCurveSet rd_frame(RdTechnique technique, const std::string& image_name);

inline constexpr int rd_subband_levels = 3;
inline constexpr int rd_vq_most_bits = 10;

Result<RdCurve> rd_pcm_curve(const RdImage& image, double dither, RdTally& tally);
Result<RdCurve> rd_dpcm_curve(const RdImage& image, int table_row, int model, RdTally& tally);
Result<RdCurve> rd_subsample_curve(const RdImage& image, int taps, RdTally& tally);
Result<RdCurve> rd_dct_curve(const RdImage& image, int block, RdTally& tally);
Result<RdCurve> rd_jpeg_curve(const RdImage& image, bool optimised, RdTally& tally);
Result<RdCurve> rd_subband_curve(const RdImage& image, SubbandFilter filter, RdTally& tally);
// Trained on `training` (the image's own vectors when empty), named after `trained_on`.
Result<RdCurve> rd_vq_curve(const RdImage& image, int block, std::span<const std::uint8_t> training,
                            const std::string& trained_on, RdTally& tally);
