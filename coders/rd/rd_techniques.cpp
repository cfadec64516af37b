// One curve of each technique: the coder run over its parameter range at one
// setting, each result compared with the image.
#include <cstdint>
#include <string>
#include <vector>

#include "block_dct.h"
#include "coded_figures.h"
#include "dpcm_code.h"
#include "dpcm_tables.h"
#include "image_metrics.h"
#include "jpeg_code.h"
#include "pcm_code.h"
#include "random_source.h"
#include "rd_points.h"
#include "subsample.h"
#include "vq.h"

namespace {

// The coders start from a fresh random source, as a fresh demo run does, and
// have no channel errors, so the seed is never drawn; a fixed one keeps the
// calendar out all the same.
const SeedSource fixed_seed = [] { return std::uint16_t(0); };

Result<RdPoint> point_of(int parameter, double bits_per_pixel, GreyView image,
                         std::span<const std::uint8_t> coded) {
    const CodedQuality quality = TRY(measure_quality(image.pixels, coded, image.columns, image.rows));
    return rd_point_of(parameter, bits_per_pixel, quality);
}

std::string blocks_of(int block) { return std::to_string(block) + " x " + std::to_string(block); }

}  // namespace

RdCurvePlan rd_pcm_plan(GreyView image, double dither) {
    RdCurvePlan plan{{dither == 0.0 ? "no dither" : "dither of 1 quantiser step", {}, RdTechnique::pcm,
                      RdRateCounts::fixed},
                     {}};
    for (int bits = 1; bits <= 7; ++bits)
        plan.points.push_back([image, dither, bits](RdTally&) -> Result<RdPoint> {
            RandomSource random;
            const std::vector<std::uint8_t> coded = TRY(pcm_code(image, {bits, dither, 0.0}, random, fixed_seed));
            return point_of(bits, double(bits), image, coded);
        });
    return plan;
}

RdCurvePlan rd_dpcm_plan(GreyView image, const DpcmPredictionRow& row, int model) {
    const char* const model_names[dpcm_model_count] = {"model 0 (left)", "model 1 (+ up)", "model 2 (+ up-left)",
                                                       "model 3 (+ up-right)"};
    RdCurvePlan plan{{model_names[model], {}, RdTechnique::dpcm, RdRateCounts::entropy}, {}};
    for (int bits = 1; bits <= 6; ++bits)
        plan.points.push_back([image, row, model, bits](RdTally&) -> Result<RdPoint> {
            const DpcmParameters parameters{bits, 0, model, row.coefficients, row.variance, 0.0};
            RandomSource random;
            const DpcmResults coded = TRY(dpcm_code(image, parameters, random, fixed_seed, DpcmIndices::wanted));
            return point_of(bits, entropy_bits(coded.indices), image, coded.decoded);
        });
    return plan;
}

RdCurvePlan rd_subsample_plan(GreyView image, int taps) {
    RdCurvePlan plan{{taps == 0 ? "no prefilter" : std::to_string(taps) + "-tap Hamming prefilter", {},
                      RdTechnique::subsample, RdRateCounts::fixed},
                     {}};
    for (int factor : {2, 4, 8, 16, 32})
        plan.points.push_back([image, taps, factor](RdTally&) -> Result<RdPoint> {
            const std::vector<std::uint8_t> coded = TRY(subsample_image(image, factor, taps, PrefilterWindow::hamming));
            return point_of(factor, 8.0 / double(factor * factor), image, coded);
        });
    return plan;
}

// All coefficients kept, so that only the step sets the rate.
RdCurvePlan rd_dct_plan(GreyView image, int block) {
    RdCurvePlan plan{{blocks_of(block) + " blocks", {}, RdTechnique::dct, RdRateCounts::entropy}, {}};
    for (int step = 1; step <= 128; step *= 2)
        plan.points.push_back([image, block, step](RdTally&) -> Result<RdPoint> {
            DctResults coded = TRY(dct_code(image, {block, block * block, step}));
            return point_of(step, coded.bits_per_pixel, image, coded.decoded);
        });
    return plan;
}

// The qualities of the JPEG demo's bar, 5, 10 .. 100; the rate is the JFIF
// file's size, as the demo and 'tovtool jpeg' give it.
RdCurvePlan rd_jpeg_plan(GreyView image, bool optimised) {
    RdCurvePlan plan{{optimised ? "optimised Huffman tables (K.2)" : "standard Huffman tables (K.3 and K.5)", {},
                      RdTechnique::jpeg, RdRateCounts::file},
                     {}};
    for (int quality = 5; quality <= 100; quality += 5)
        plan.points.push_back([image, optimised, quality](RdTally&) -> Result<RdPoint> {
            JpegResults coded = TRY(jpeg_code(image, {quality, optimised}));
            return point_of(quality, coded.bits_per_pixel, image, coded.decoded);
        });
    return plan;
}

// Nothing zeroed, so that only the step sets the rate; 5/3 with one step
// for every band is lossless at step 1.
RdCurvePlan rd_subband_plan(GreyView image, SubbandFilter filter, int levels, SubbandSteps steps) {
    const std::string bank = filter == SubbandFilter::integer_53 ? "5/3 (integer)" : "9/7";
    const std::string rule = steps == SubbandSteps::weighted ? "weighted steps" : "one step";
    RdCurvePlan plan{{bank + " with " + rule + " at " + std::to_string(levels) + " levels", {}, RdTechnique::subband,
                      RdRateCounts::entropy},
                     {}};
    for (int step = 1; step <= 64; step *= 2)
        plan.points.push_back([image, filter, levels, steps, step](RdTally&) -> Result<RdPoint> {
            SubbandResults coded = TRY(subband_code(image, {filter, levels, step, 0, steps}));
            return point_of(step, coded.bits_per_pixel, image, coded.decoded);
        });
    return plan;
}

RdCurvePlan rd_vq_plan(GreyView image, int block, std::shared_ptr<const std::vector<std::uint8_t>> training,
                       const std::string& trained_on) {
    const std::string counted = training ? "" : " (codebook counted)";
    RdCurvePlan plan{{blocks_of(block) + " trained on " + trained_on + counted, {}, RdTechnique::vq,
                      RdRateCounts::fixed},
                     {}};
    for (int bits = 1; bits <= rd_vq_most_bits; ++bits)
        plan.points.push_back([image, block, training, bits](RdTally& tally) -> Result<RdPoint> {
            const VqProgress still_wanted = [&tally](int) { return tally.still_wanted(); };
            std::span<const std::uint8_t> vectors;
            if (training) vectors = *training;
            Result<VqResults> coded = vq_code(image, vectors, {block, bits}, still_wanted);
            if (tally.cancelled()) return rd_cancellation();
            if (!coded) return std::move(coded).failure();
            return point_of(bits, coded->sent_bits_per_pixel(), image, coded->decoded);
        });
    // The same codings at the rate of their indices alone, as the coder
    // counts it: the gap to the curve is what the codebook costs.
    if (!training)
        plan.companion = [image, block, label = blocks_of(block) + " trained on " + trained_on](const RdCurve& coded) {
            RdCurve indices = coded;
            indices.label = label + " (indices only)";
            const std::size_t blocks = std::size_t((image.columns + block - 1) / block) *
                                       std::size_t((image.rows + block - 1) / block);
            for (RdPoint& point : indices.points)
                point.bits_per_pixel = double(blocks * std::size_t(point.parameter)) / double(image.pixels.size());
            return indices;
        };
    return plan;
}
