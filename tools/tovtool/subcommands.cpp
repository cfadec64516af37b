/*
 * Gathers the subcommand objects that the other files define into one table, and words their
 * failures for standard error.
 */
#include "subcommands.h"

#include <cstdio>
#include <string>

std::span<const Subcommand> subcommands() {
    // Built at the first call, by copying objects from other files. Those must be initialised by
    // then, so subcommands() must not be called during static initialisation.
    static const Subcommand table[] = {
        info_subcommand,
        import_subcommand,
        export_subcommand,
        import_sequence_subcommand,
        pcm_subcommand,
        dpcm_subcommand,
        dct_subcommand,
        jpeg_subcommand,
        subband_subcommand,
        vq_subcommand,
        subsample_subcommand,
        taps_subcommand,
        spectrum_subcommand,
        motion_subcommand,
        vectors_subcommand,
        compare_subcommand,
        stats_subcommand,
        rd_subcommand,
    };
    return table;
}

int report_failure(std::string_view name, std::string_view message) {
    // A string_view need not end in a null, so each length is passed as the precision.
    std::fprintf(stderr, "tovtool %.*s: %.*s\n", int(name.size()), name.data(), int(message.size()), message.data());
    return 1;
}

int report_usage_error(std::string_view name, std::string_view message) {
    report_failure(name, message);
    std::fprintf(stderr, "Try 'tovtool %.*s --help'.\n", int(name.size()), name.data());
    return 2;
}
