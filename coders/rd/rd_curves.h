// Rate-distortion curves: a coder run over its parameter range on one image,
// each result's rate (bits per pixel) against its distortion (MSE, PSNR).
// These are the figures every plot of the suite draws, `tovtool rd`'s SVG and
// CSV as well as the plot window; the functions that compute them are
// declared below the data.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "grey_view.h"
#include "result.h"
#include "svg_plot.h"

struct CoderDescriptor;  // coder.h: a technique is its descriptor

// What a rate counts. Rates of different kinds stand on one axis only when
// the plot says which is which:
// - fixed: code words of a fixed length (PCM's b bits, subsampling's 8 / c^2,
//   VQ's b / k^2, its codebook bytes included where it is sent);
// - entropy: the zero-order entropy of the quantiser indices, the rate an
//   ideal entropy coder would reach (DPCM, the DCT, subband coding);
// - file: the bits of a real file, headers included (JPEG).
enum class RdRateCounts { fixed, entropy, file };

// "fixed", "entropy" or "file", as the CSV's rate_counts column holds it.
const char* rd_rate_counts_name(RdRateCounts counts);

// One coder run.
struct RdPoint {
    int parameter = 0;  // the technique's own: bits, factor, quantiser step, quality, codebook bits
    double bits_per_pixel = 0.0;
    double mse = 0.0;
    double psnr = 0.0;           // dB; infinity when the result equals the image (MSE 0)
    std::optional<double> ssim;  // none for a picture narrower or lower than 11 pixels (ssim.h)
};

// The quality a plot draws up its axis.
enum class RdQuality { psnr, ssim };

// The point's figure of that quality, when it has one (PSNR may be infinite).
std::optional<double> rd_quality_of(const RdPoint& point, RdQuality quality);

// One setting of the technique's other choices (a filter bank, a block size,
// a training set), over the parameter range, in the order the coder ran.
struct RdCurve {
    std::string label;
    std::vector<RdPoint> points;
    const CoderDescriptor* technique = nullptr;  // whose coder ran: a combined set holds several
    RdRateCounts rate_counts = RdRateCounts::fixed;
};

// The curves of one technique on one image, and how a plot names them.
struct RdCurveSet {
    const CoderDescriptor* technique = nullptr;  // none in a combined set
    std::string title;            // e.g. "PCM of camm200: PSNR against bits per pixel"
    std::string x_label;          // the rate axis, in bits per pixel
    bool x_log2 = false;          // rates spread over powers of two (subsampling, VQ)
    std::string parameter_name;   // what RdPoint::parameter counts, e.g. "bits", "quality"
    std::vector<RdCurve> curves;
    bool combined = false;  // the best curve of every technique (rd_best_curves)
    std::string note;       // a line under the rate axis (empty: none)
};

// --- Computing them ---------------------------------------------------------------

// A picture to code and its base name, which the titles show and which
// names DPCM's row of the coefficient tables.
struct NamedPicture {
    GreyView picture;
    std::string name;
};

struct RdOptions {
    // DPCM's coefficients and error variances: this row of the tables
    // (0 camm200 .. 4 baboon); without it the row the image's name names,
    // or, for a picture the tables have no row for, fitted to the picture
    // (dpcm_fit.h), as the DPCM demo does. With dpcm_fit, fitted always.
    std::optional<int> dpcm_table_row;
    bool dpcm_fit = false;
    // VQ's other training set: the test images rd_training_names lists, in
    // that order, read by the caller (this library reads no files).
    std::vector<GreyView> vq_training;
};

// Told the points done so far and the points in all after every point, and
// again with the same count while one of VQ's trainings runs, so that
// cancelling is prompt; returning false cancels, and the curves then fail
// with the text rd_cancelled.
using RdProgress = std::function<bool(int done, int total)>;
inline constexpr std::string_view rd_cancelled = "cancelled";

// The points a technique's curves hold in all.
int rd_point_count(const CoderDescriptor& technique);

// One technique over its whole parameter range, every curve it has. Every
// coding starts as a fresh run of the demo does, without channel errors, so
// the figures are the same on every run.
Result<RdCurveSet> rd_curves(const CoderDescriptor& technique, const NamedPicture& image, const RdOptions& options,
                             const RdProgress& progress = {});

// The best curve of each technique on one pair of axes, in the registry's
// order: PCM without dither; the DPCM model with the highest PSNR summed over
// b = 1 .. 6 (all four are coded, the first wins a tie); subsampling with the
// 21-tap Hamming prefilter; the DCT in 8 x 8 blocks; JPEG with optimised
// Huffman tables; the 9/7 filter bank with weighted steps, the better of 3
// and 5 levels; VQ trained on the image itself, its codebook counted, the
// better of 4 x 4 and 2 x 2 blocks (so options.vq_training is not read). Of
// two the better is the one of the higher mean PSNR over the rates both
// cover (rd_better_curve), the first on a tie.
Result<RdCurveSet> rd_best_curves(const NamedPicture& image, const RdOptions& options, const RdProgress& progress = {});
int rd_best_point_count();

// The test images VQ's other training set holds for an image of this base
// name: the five (camm200, zone200, lena200, clown200, baboon) but the one it
// names, or all five when it names none. VQ's folder keeps the list, beside
// the sweep that trains on it.
std::vector<std::string> rd_training_names(std::string_view image_name);

// --- Reading them -----------------------------------------------------------------

// A curve's quality at a rate between its points: linear in log2 of the rate
// between the two points around it, the points taken in order of rate (ties
// of rate: the better quality). None outside the curve's range of finite
// figures (a lossless point has none).
std::optional<double> rd_quality_at(const RdCurve& curve, double bits_per_pixel, RdQuality quality = RdQuality::psnr);

// How good a curve is over a range of rates: its quality at 65 rates spread
// evenly in log2 from `low` to `high`, averaged; none when the range is not
// all within the curve's.
std::optional<double> rd_mean_quality(const RdCurve& curve, double low, double high,
                                      RdQuality quality = RdQuality::psnr);

// Whether `a` is the better of two curves by PSNR over the rates both cover
// (rd_mean_quality); curves that share no rates, or tie, keep `b`.
bool rd_better_curve(const RdCurve& a, const RdCurve& b);

// --- Showing them -----------------------------------------------------------------

// How a curve is named in a legend: its label, after its technique's name in
// a combined set ("JPEG: optimised Huffman tables (K.2)").
std::string rd_legend_label(const RdCurveSet& set, const RdCurve& curve);

// The plot of a quality against bits per pixel; tovtool rd writes it, of
// PSNR, as SVG. A combined set's PSNR plot draws a lossless point (PSNR inf)
// on the top edge, labelled; points without the figure (an SSIM of a picture
// too small for one) are left out.
Plot rd_plot(const RdCurveSet& set, RdQuality quality = RdQuality::psnr);

// The table beside it: one row per point,
//   setting,PARAMETER,bits_per_pixel,rate_counts,mse,psnr_db,ssim
// for one technique (PARAMETER its parameter_name), and
//   technique,setting,parameter,value,bits_per_pixel,rate_counts,mse,psnr_db,ssim
// for a combined set; rate_counts fixed, entropy or file; PSNR 'inf' for a
// result equal to the image; SSIM empty for a picture that has none.
std::string rd_csv(const RdCurveSet& set);
