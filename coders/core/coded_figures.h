// The figures of a coded picture: its quality beside the input (MSE, PSNR,
// SSIM), as the demos' read-outs, the curves and tovtool's coding
// subcommands give them, and the texts they write of it and of its rate. Every rate says so, since the techniques count
// different things (rd_curves.h, RdRateCounts):
//
//     MSE 41.20   PSNR 31.98 dB   SSIM 0.9123
//     1.55 bits/pixel, entropy: about 7.7 kB
//     3.00 bits/pixel, fixed code
//     0.85 bits/pixel, file: 4250 bytes
//     812 of them headers (markers and tables)
//
//     0.50 bits/pixel + codebook 0.82 = 1.32
//     fixed code; entropy 6.61 bits/index
//
// An entropy stands for a size no file has: "about" it, in bytes, kB or MB
// (powers of 1000, as file managers give them), so that it can be set beside
// a file's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "grey_view.h"
#include "image_metrics.h"
#include "rd_curves.h"
#include "result.h"

struct CodedQuality {
    ImageComparison comparison;
    std::optional<double> ssim;  // none for a picture narrower or lower than 11 pixels
};

// `decoded` against the input picture, of its size. Fails only when memory runs out.
Result<CodedQuality> measure_quality(GreyView input, std::span<const std::uint8_t> decoded);

// A coder run as a point of its curve.
RdPoint rd_point_of(int parameter, double bits_per_pixel, const CodedQuality& quality);

// "MSE 41.20   PSNR 31.98 dB   SSIM 0.9123" ("SSIM —" where a picture has none).
std::string quality_figures(const CodedQuality& quality);

// "about 7.7 kB": under 1000 bytes whole bytes, then one decimal of kB or MB.
std::string approximate_size(double bytes);

// "1.55 bits/pixel, entropy: about 7.7 kB" for the `pixels` of a picture;
// "3.00 bits/pixel, fixed code"; a file's rate names its bytes, see file_figures.
std::string rate_figures(double bits_per_pixel, RdRateCounts counts, std::size_t pixels);

// "0.85 bits/pixel, file: 4250 bytes", and a line for its headers, "812 of
// them headers (markers and tables)".
std::string file_figures(double bits_per_pixel, std::size_t file_bytes, std::size_t header_bytes);

// VQ's rate: "0.50 bits/pixel, fixed code" for indices alone; with the
// codebook sent, "0.50 bits/pixel + codebook 0.82 = 1.32". Then a line
// "entropy 6.61 bits/index" ("fixed code; entropy ..." with the codebook).
std::string vq_rate_figures(double index_bits_per_pixel, std::optional<double> codebook_bits_per_pixel,
                            double index_entropy);

// A read-out: the quality, then the rate's lines, each line's figures kept
// whole (unbroken_figures).
std::string readout_text(const CodedQuality& quality, const std::string& rate);

// The read-out's blanks inside a figure made no-break spaces (U+00A0), so that
// a line too long for its box wraps only between figures ("   " apart).
std::string unbroken_figures(const std::string& line);

// --- What tovtool prints --------------------------------------------------------

// A line of a printf format, with its newline.
std::string printed_line(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "MSE: 41.2000" (four decimals).
std::string printed_mse(const CodedQuality& quality);

// "PSNR: 31.98 dB" (or "PSNR: inf" for equal pictures), then "SSIM: 0.9123"
// (or "SSIM: —" for a picture narrower or lower than 11 pixels).
std::string printed_quality(const CodedQuality& quality);

// "Rate counts: entropy (what an ideal entropy coder would reach: about 7.7
// kB)", "Rate counts: fixed (code words of one length)" or "Rate counts: file
// (the file's bits, headers included)": what the Rate line before counts.
std::string printed_rate_counts(RdRateCounts counts, double bits_per_pixel, std::size_t pixels);
