// tovtool stats FILE.TOV: the figures of one image's grey values.
#include <cstdio>

#include "image_metrics.h"
#include "subcommands.h"
#include "tov_file.h"

namespace {

// Exactly one name is let through, which is what allows run_stats to index files[0] without a
// test.
const CommandLine<FilesOnly> stats_line{"stats", &FilesOnly::files, {
    count_files<FilesOnly>(1, 1, "expected one FILE.TOV"),
}};

int run_stats(const FilesOnly& line) {
    auto image = load_tov_image(line.files[0]);
    if (!image) return report_failure("stats", image.error());
    // The pixels are reached only after the load has been checked; a failed load has already
    // returned status 1 with nothing on standard output.
    const ImageStatistics statistics = image_statistics(image->pixels);
    std::printf("Size %d x %d (%zu pixels)\n", image->size.columns, image->size.rows, image->size.pixels());
    std::printf("Mean %.2f\n", statistics.mean);
    std::printf("Standard deviation %.2f\n", statistics.standard_deviation);
    std::printf("Minimum %d\n", statistics.minimum);
    std::printf("Maximum %d\n", statistics.maximum);
    // An image of a single grey value gives 0 here, and one that holds all 256 values equally
    // often gives 8, the top of the range.
    std::printf("Entropy %.3f bits/pixel\n", statistics.entropy);
    return 0;
}

}  // namespace

const Subcommand stats_subcommand{
    "stats",
    "stats FILE.TOV",
    "print the size, mean, standard deviation, range and entropy of an image",
    "Prints, one per line: 'Size C x R (N pixels)', 'Mean m', 'Standard deviation s'\n"
    "(of the population: divided by N), 'Minimum v', 'Maximum v' and 'Entropy h\n"
    "bits/pixel' (the empirical entropy of the grey values, 0 to 8).",
    stats_line.options(),
    read_then_run<stats_line, run_stats>,
};
