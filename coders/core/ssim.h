// The structural similarity index (SSIM) of a decoded picture against its
// input (Wang, Bovik, Sheikh and Simoncelli, 2004): beside the PSNR, a figure
// of how much of the picture's local structure survives the coding. It is
// near 1 when the decoded picture keeps the input's local means, contrasts and
// patterns, and falls as coding blurs, blocks or adds noise; 1 for equal
// pictures.
//
// - x the input and y the decoded picture, as doubles. The window is the
//   Gaussian g[t] = exp(-t² / (2 · 1.5²)), t = -5..5, normalised to sum 1,
//   applied down the columns and along the rows (11 x 11 taps).
// - With it, at each pixel: μx = g∗x, μy = g∗y, σx² = g∗(x²) - μx²,
//   σy² = g∗(y²) - μy², σxy = g∗(x·y) - μx·μy, and the map
//     ((2 μx μy + C1)(2 σxy + C2)) / ((μx² + μy² + C1)(σx² + σy² + C2)),
//   C1 = (0.01 · 255)², C2 = (0.03 · 255)²: the first factor compares the
//   local means, the second the contrasts and their correlation.
// - The SSIM is the mean of the map over the pixels at least 5 from every
//   edge, whose windows lie wholly inside the picture (so how the picture
//   would be extended beyond its edges does not matter). A picture narrower
//   or lower than 11 pixels has none.
// This is scikit-image's structural_similarity(x, y, data_range=255,
// gaussian_weights=True, sigma=1.5, use_sample_covariance=False), whose sums
// are formed in another order: the two agree to far better than 1e-6.
//
// Ours are formed in one order (ssim_kernels.h): each row's map summed into
// a value of its own, band of columns by band left to right, then the rows'
// values top to bottom, so the figure is the same to the bit on every path and
// at every thread count. The working memory is under 80 KB for each chunk of
// rows in flight and a double for each row, however large the picture.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "grey_view.h"
#include "result.h"

// The SSIM of `decoded` against the input picture, both of its size
// (1..32767 columns and rows); none when the picture is narrower or lower
// than 11 pixels. Fails for pixels of another count or when memory runs out.
Result<std::optional<double>> ssim(GreyView input, std::span<const std::uint8_t> decoded);

// "SSIM 0.9123" (four decimals), or "SSIM —" when there is none: the figure
// as the programs print it.
std::string format_ssim(std::optional<double> value);
