// One curve of each technique: the coder run over its parameter range at one
// setting, each result compared with the image.
#include <cstdint>
#include <string>
#include <vector>

#include "block_dct.h"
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

// The rate is handed in because each technique counts it differently, while the distortion is
// always measured here, on the decoded pixels against the original.
RdPoint point_of(int parameter, double bits_per_pixel, std::span<const std::uint8_t> original,
                 std::span<const std::uint8_t> coded) {
    const ImageComparison quality = compare_images(original, coded);
    return {parameter, bits_per_pixel, quality.mse, quality.psnr};
}

std::string blocks_of(int block) { return std::to_string(block) + " x " + std::to_string(block); }

}  // namespace

Result<RdCurve> rd_pcm_curve(const RdImage& image, double dither, RdTally& tally) {
    RdCurve curve{dither == 0.0 ? "no dither" : "dither of 1 quantiser step", {}, RdTechnique::pcm};
    for (int bits = 1; bits <= 7; ++bits) {
        // pcm_code works in place, so each depth starts from a new copy of the image; otherwise it
        // would code the result of the depth before.
        std::vector<std::uint8_t> coded(image.pixels.begin(), image.pixels.end());
        RandomSource random;
        pcm_code(coded, {bits, dither, 0.0}, random, fixed_seed);
        // The rate is the nominal word length, not an entropy, so the points lie at exactly 1 .. 7
        // bits per pixel.
        curve.points.push_back(point_of(bits, double(bits), image.pixels, coded));
        TRY(tally.point_done());
    }
    return curve;
}

Result<RdCurve> rd_dpcm_curve(const RdImage& image, int table_row, int model, RdTally& tally) {
    const char* const model_names[dpcm_model_count] = {"model 0 (left)", "model 1 (+ up)", "model 2 (+ up-left)",
                                                       "model 3 (+ up-right)"};
    RdCurve curve{model_names[model], {}, RdTechnique::dpcm};
    // One entry per pixel, allocated once and reused for every bit depth.
    std::vector<std::uint8_t> difference(image.pixels.size()), indices(image.pixels.size());
    for (int bits = 1; bits <= 6; ++bits) {
        std::vector<std::uint8_t> decoded(image.pixels.begin(), image.pixels.end());
        // The coefficients and the error variance depend on the row and the model alone; along the
        // curve only the number of levels, 2^bits, changes.
        const DpcmParameters parameters{bits, 0, model, dpcm_coefficients(table_row, model),
                                        dpcm_error_variance(table_row, model), 0.0};
        RandomSource random;
        if (!dpcm_code(decoded, difference, image.columns, image.rows, parameters, random, fixed_seed, indices))
            return Failure{"not enough memory for the coder"};
        // The rate is the entropy of the indices, which for 2^bits levels can't exceed bits and is
        // lower when some levels are used more than others.
        curve.points.push_back(point_of(bits, entropy_bits(indices), image.pixels, decoded));
        TRY(tally.point_done());
    }
    return curve;
}

Result<RdCurve> rd_subsample_curve(const RdImage& image, int taps, RdTally& tally) {
    RdCurve curve{taps == 0 ? "no prefilter" : std::to_string(taps) + "-tap Hamming prefilter", {},
                  RdTechnique::subsample};
    for (int factor : {2, 4, 8, 16, 32}) {
        std::vector<std::uint8_t> coded(image.pixels.begin(), image.pixels.end());
        subsample_image(coded, image.columns, image.rows, factor, taps, PrefilterWindow::hamming);
        // One 8-bit sample stands for factor x factor pixels: at 16 that is 8 / 256 = 0.03125 bits
        // per pixel. The prefilter doesn't change the rate, so both curves share their x
        // positions.
        curve.points.push_back(point_of(factor, 8.0 / double(factor * factor), image.pixels, coded));
        TRY(tally.point_done());
    }
    return curve;
}

// All coefficients kept, so that only the step sets the rate.
Result<RdCurve> rd_dct_curve(const RdImage& image, int block, RdTally& tally) {
    RdCurve curve{blocks_of(block) + " blocks", {}, RdTechnique::dct};
    // Eight steps, 1 to 128, from the finest quantiser to the coarsest, so the rate tends to fall
    // along the curve.
    for (int step = 1; step <= 128; step *= 2) {
        // The second parameter is the number of coefficients kept, and block * block is all of
        // them: 64 for 8 x 8 blocks.
        DctResults coded = TRY(dct_code(image.pixels, image.columns, image.rows, {block, block * block, step}));
        curve.points.push_back(point_of(step, coded.bits_per_pixel, image.pixels, coded.decoded));
        TRY(tally.point_done());
    }
    return curve;
}

// The qualities of the JPEG demo's bar, 5, 10 .. 100; the rate is the JFIF
// file's size, as the demo and 'tovtool jpeg' give it.
Result<RdCurve> rd_jpeg_curve(const RdImage& image, bool optimised, RdTally& tally) {
    RdCurve curve{optimised ? "optimised Huffman tables (K.2)" : "standard Huffman tables (K.3 and K.5)", {},
                  RdTechnique::jpeg};
    // Twenty points, unlike the step loops ordered from the coarsest setting to the finest.
    for (int quality = 5; quality <= 100; quality += 5) {
        JpegResults coded = TRY(jpeg_code(image.pixels, image.columns, image.rows, {quality, optimised}));
        curve.points.push_back(point_of(quality, coded.bits_per_pixel, image.pixels, coded.decoded));
        TRY(tally.point_done());
    }
    return curve;
}

// Nothing zeroed, so that only the step sets the rate; 5/3 at step 1 is lossless.
Result<RdCurve> rd_subband_curve(const RdImage& image, SubbandFilter filter, RdTally& tally) {
    // The std::string around the choice is needed: two character pointers can't be joined with +.
    RdCurve curve{std::string(filter == SubbandFilter::integer_53 ? "5/3 (integer)" : "9/7") + " at " +
                      std::to_string(rd_subband_levels) + " levels",
                  {},
                  RdTechnique::subband};
    // Seven steps, 1 to 64, one doubling fewer than the DCT's.
    for (int step = 1; step <= 64; step *= 2) {
        SubbandResults coded =
            TRY(subband_code(image.pixels, image.columns, image.rows, {filter, rd_subband_levels, step, 0}));
        curve.points.push_back(point_of(step, coded.bits_per_pixel, image.pixels, coded.decoded));
        TRY(tally.point_done());
    }
    return curve;
}

// A new codebook is asked for at each size, from the same training vectors.
Result<RdCurve> rd_vq_curve(const RdImage& image, int block, std::span<const std::uint8_t> training,
                            const std::string& trained_on, RdTally& tally) {
    RdCurve curve{blocks_of(block) + " trained on " + trained_on, {}, RdTechnique::vq};
    const VqImage view{image.pixels, image.columns, image.rows};
    // Lets vq_code ask during a long run whether to go on. The number it passes is ignored: the
    // callback hears the unchanged count of finished points. The tally is captured by reference,
    // so the flag it sets is the one tested after the call.
    const VqProgress still_wanted = [&tally](int) { return tally.still_wanted(); };
    for (int bits = 1; bits <= rd_vq_most_bits; ++bits) {
        Result<VqResults> coded = vq_code(view, training, {block, bits}, still_wanted);
        // Tested before the result, so that a stop by the user is reported as a cancellation and
        // not as whatever vq_code returned when it was interrupted.
        if (tally.cancelled()) return rd_cancellation();
        if (!coded) return std::move(coded).failure();
        curve.points.push_back(point_of(bits, coded->bits_per_pixel, image.pixels, coded->decoded));
        TRY(tally.point_done());
    }
    return curve;
}
