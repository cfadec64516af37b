/*
 * Measures a decoded picture against its input and turns the result, together with the coding's
 * rate, into text. measure_quality fills the CodedQuality that the quality texts and the curve
 * point read; the rate texts are built separately from bits per pixel. readout_text joins the two
 * and passes each line through unbroken_figures, while the printed_ functions build
 * newline-terminated lines through printed_line. Nothing is kept between calls.
 */
#include "coded_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "ssim.h"

Result<CodedQuality> measure_quality(GreyView input, std::span<const std::uint8_t> decoded) {
    CodedQuality quality;
    quality.comparison = compare_images(input.pixels, decoded);
    // TRY returns ssim's failure to the caller at once; a picture that merely has no SSIM is a
    // success with an empty optional.
    quality.ssim = TRY(ssim(input, decoded));
    return quality;
}

RdPoint rd_point_of(int parameter, double bits_per_pixel, const CodedQuality& quality) {
    return {parameter, bits_per_pixel, quality.comparison.mse, quality.comparison.psnr, quality.ssim};
}

std::string quality_figures(const CodedQuality& quality) {
    char mse[32];
    std::snprintf(mse, sizeof mse, "MSE %.2f   ", quality.comparison.mse);
    return mse + format_psnr(quality.comparison.psnr) + "   " + format_ssim(quality.ssim);
}

// The limits lie where rounding would reach 1000 of the smaller unit. 999.4 gives "about 999
// bytes", but 999.5 would round to 1000 bytes and so becomes "about 1.0 kB"; likewise 999950
// becomes "about 1.0 MB" instead of 1000.0 kB.
std::string approximate_size(double bytes) {
    char text[48];
    if (bytes < 999.5)
        std::snprintf(text, sizeof text, "about %.0f bytes", bytes);
    else if (bytes < 999.95e3)
        std::snprintf(text, sizeof text, "about %.1f kB", bytes / 1e3);
    else
        std::snprintf(text, sizeof text, "about %.1f MB", bytes / 1e6);
    return text;
}

namespace {

std::string bits_text(double bits_per_pixel) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f bits/pixel", bits_per_pixel);
    return text;
}

}  // namespace

// The size is worked back from the rate: 1.5 bits/pixel over 40000 pixels is 60000 bits, hence
// "about 7.5 kB". A fixed code gets no size, so `pixels` is unused there.
std::string rate_figures(double bits_per_pixel, RdRateCounts counts, std::size_t pixels) {
    switch (counts) {
        case RdRateCounts::fixed: return bits_text(bits_per_pixel) + ", fixed code";
        case RdRateCounts::entropy:
            return bits_text(bits_per_pixel) + ", entropy: " + approximate_size(bits_per_pixel * double(pixels) / 8.0);
        case RdRateCounts::file: break;
    }
    return bits_text(bits_per_pixel) + ", file: " + approximate_size(bits_per_pixel * double(pixels) / 8.0);
}

std::string file_figures(double bits_per_pixel, std::size_t file_bytes, std::size_t header_bytes) {
    return bits_text(bits_per_pixel) + ", file: " + std::to_string(file_bytes) + " bytes\n" +
           std::to_string(header_bytes) + " of them headers (markers and tables)";
}

std::string vq_rate_figures(double index_bits_per_pixel, std::optional<double> codebook_bits_per_pixel,
                            double index_entropy) {
    char entropy[48];
    std::snprintf(entropy, sizeof entropy, "entropy %.2f bits/index", index_entropy);
    if (!codebook_bits_per_pixel) return bits_text(index_bits_per_pixel) + ", fixed code\n" + entropy;
    char sum[96];
    // The sum is taken before rounding, so the printed parts may seem not to add up: 0.504 and
    // 0.824 show as 0.50 + codebook 0.82 = 1.33.
    std::snprintf(sum, sizeof sum, " + codebook %.2f = %.2f", *codebook_bits_per_pixel,
                  index_bits_per_pixel + *codebook_bits_per_pixel);
    return bits_text(index_bits_per_pixel) + sum + "\nfixed code; " + entropy;
}

std::string readout_text(const CodedQuality& quality, const std::string& rate) {
    std::string text = quality_figures(quality) + "\n" + rate, shown;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        // On the last line `end` is npos, which substr takes as the whole rest; subtracting
        // `start` is only right when a newline was found.
        shown += unbroken_figures(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) return shown;
        shown += "\n";
        start = end + 1;
    }
}

std::string unbroken_figures(const std::string& line) {
    std::string shown;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // A blank counts as lone when neither neighbour is a blank. In "MSE 41.20   PSNR" the one
        // after MSE is replaced and the run of three stays breakable. The test reads `line`, not
        // `shown`, so earlier replacements cannot affect it.
        const bool lone_blank = line[i] == ' ' && (i == 0 || line[i - 1] != ' ') && (i + 1 == line.size() || line[i + 1] != ' ');
        shown += lone_blank ? std::string("\u00a0") : std::string(1, line[i]);
    }
    return shown;
}

// Formats twice: the first pass only measures, the second writes into a string of that size. The
// first pass uses up `arguments`, hence the copy made beforehand.
std::string printed_line(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    // The extra byte takes vsnprintf's terminating null, which the newline then overwrites: "PSNR:
    // inf" is 9 characters in a string of 10. A formatting error (negative length) leaves just the
    // newline.
    std::string line(std::size_t(std::max(length, 0)) + 1, '\0');
    std::vsnprintf(line.data(), line.size(), format, again);
    va_end(again);
    line.back() = '\n';
    return line;
}

std::string printed_mse(const CodedQuality& quality) { return printed_line("MSE: %.4f", quality.comparison.mse); }

std::string printed_quality(const CodedQuality& quality) {
    const double psnr = quality.comparison.psnr;
    // Equal pictures have an infinite PSNR, which is printed without the unit.
    std::string lines = std::isinf(psnr) ? printed_line("PSNR: inf") : printed_line("PSNR: %.2f dB", psnr);
    return lines + (quality.ssim ? printed_line("SSIM: %.4f", *quality.ssim) : printed_line("SSIM: \u2014"));
}

std::string printed_rate_counts(RdRateCounts counts, double bits_per_pixel, std::size_t pixels) {
    switch (counts) {
        case RdRateCounts::fixed: return printed_line("Rate counts: fixed (code words of one length)");
        case RdRateCounts::entropy:
            return printed_line("Rate counts: entropy (what an ideal entropy coder would reach: %s)",
                                approximate_size(bits_per_pixel * double(pixels) / 8.0).c_str());
        case RdRateCounts::file: break;
    }
    return printed_line("Rate counts: file (the file's bits, headers included)");
}
