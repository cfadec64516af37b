// tovtool compare A.TOV B.TOV: how far two images of one size lie apart.
#include <cstdio>
#include <string>

#include "image_metrics.h"
#include "ssim.h"
#include "subcommands.h"
#include "tov_file.h"

namespace {

std::string size_text(ImageSize size) { return std::to_string(size.columns) + " x " + std::to_string(size.rows); }

// Exactly two files are accepted, which is what lets run_compare index files[0] and files[1]
// without a test of its own.
const CommandLine<FilesOnly> compare_line{"compare", &FilesOnly::files, {
    count_files<FilesOnly>(2, 2, "expected A.TOV and B.TOV"),
}};

int run_compare(const FilesOnly& line) {
    const std::string& first_path = line.files[0];
    const std::string& second_path = line.files[1];
    auto first = load_tov_image(first_path);
    if (!first) return report_failure("compare", first.error());
    auto second = load_tov_image(second_path);
    if (!second) return report_failure("compare", second.error());
    // Columns and rows are compared one by one, not as a pixel count: 100 x 200 and 200 x 100 hold
    // equally many pixels but are refused. This must precede compare_images, which receives the
    // two pixel arrays without any size.
    if (first->size.columns != second->size.columns || first->size.rows != second->size.rows)
        return report_failure("compare", "the sizes differ: " + first_path + " is " + size_text(first->size) + ", " +
                                             second_path + " is " + size_text(second->size));

    const ImageComparison comparison = compare_images(first->pixels, second->pixels);
    // The order of the arguments matters: A is passed as a view, with its size, and serves as the
    // input, while B gives only its pixels and is judged against A.
    auto similarity = ssim(first->view(), second->pixels);
    // Checked before the first printf, so standard output holds either all six lines or none of
    // them.
    if (!similarity) return report_failure("compare", similarity.error());
    std::printf("Size %s\n", size_text(first->size).c_str());
    std::printf("MSE %.4f\n", comparison.mse);
    std::printf("%s\n", format_psnr(comparison.psnr).c_str());
    std::printf("%s\n", format_ssim(*similarity).c_str());
    std::printf("Maximum difference %d\n", comparison.max_difference);
    std::printf("Differing pixels %zu of %zu\n", comparison.differing, first->size.pixels());
    return 0;
}

}  // namespace

// Calls options() on compare_line while it is itself being initialised, so compare_line has to
// stay defined above it; objects of one source file are initialised in the order of their
// definitions.
const Subcommand compare_subcommand{
    "compare",
    "compare A.TOV B.TOV",
    "print the MSE, PSNR, SSIM and differences of two images of one size",
    "Prints, one per line: 'Size C x R', 'MSE m' (four decimals), 'PSNR p dB' (two\n"
    "decimals; 'PSNR inf dB' for equal images), 'SSIM s' (four decimals; 'SSIM —'\n"
    "for images narrower or lower than 11 pixels), 'Maximum difference d' (the\n"
    "largest absolute difference of two pixels) and 'Differing pixels n of N'.\n"
    "The SSIM (structural similarity; Wang, Bovik, Sheikh and Simoncelli, 2004)\n"
    "takes A as the input and B as the decoded picture: the mean, over the pixels\n"
    "at least 5 from every edge, of how closely B keeps A's local mean, contrast\n"
    "and pattern in an 11 x 11 Gaussian window (sigma 1.5). It is 1 for equal\n"
    "images and falls as coding blurs, blocks or adds noise.\n"
    "Images of different sizes are refused; the status is then 1.",
    compare_line.options(),
    read_then_run<compare_line, run_compare>,
};
