// Rate-distortion curves: a coder run over its parameter range on one image,
// each result's rate (bits per pixel) against its distortion (MSE, PSNR).
// These are the figures every plot of the suite draws, `tovtool rd`'s SVG and
// CSV as well as the plot window; the functions that compute them are
// declared below the data.
#pragma once

#include <string>
#include <vector>

enum class RdTechnique { pcm, dpcm, subsample, dct, jpeg, subband, vq };

// One coder run.
struct RdPoint {
    int parameter = 0;  // the technique's own: bits, factor, quantiser step, quality, codebook bits
    double bits_per_pixel = 0.0;
    double mse = 0.0;
    double psnr = 0.0;  // dB; infinity when the result equals the image (MSE 0)
};

// One setting of the technique's other choices (a filter bank, a block size,
// a training set), over the parameter range, in the order the coder ran.
struct RdCurve {
    std::string label;
    std::vector<RdPoint> points;
};

// The curves of one technique on one image, and how a plot names them.
struct RdCurveSet {
    RdTechnique technique = RdTechnique::pcm;
    std::string title;            // e.g. "PCM of camm200: PSNR against bits per pixel"
    std::string x_label;          // the rate axis, in bits per pixel
    bool x_log2 = false;          // rates spread over powers of two (subsampling, VQ)
    std::string parameter_name;   // what RdPoint::parameter counts, e.g. "bits", "quality"
    std::vector<RdCurve> curves;
};
