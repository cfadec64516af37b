// The table of tovtool's subcommands. Each lives in a file of its own and
// calls the same library code that the demos call.
#pragma once

#include <span>
#include <string_view>

#include "arguments.h"
#include "option_table.h"

struct Subcommand {
    std::string_view name;
    std::string_view synopsis;  // the usage line after "tovtool "
    std::string_view summary;   // one line for the overview
    std::string_view details;   // the rest of --help
    std::span<const OptionSpec> options;  // its table's (option_table.h)
    int (*run)(const Arguments& arguments);
};

std::span<const Subcommand> subcommands();

// Prints "tovtool NAME: message" on standard error and returns the status:
// 1 for a failure of the work, 2 for a wrong command line.
int report_failure(std::string_view name, std::string_view message);
int report_usage_error(std::string_view name, std::string_view message);

// A subcommand's run: its table reads the sorted words into its line, a
// refusal is a usage error, and the body works on the line.
template <const auto& command_line, auto body>
int read_then_run(const Arguments& words) {
    auto line = command_line.read(words);
    if (!line) return report_usage_error(command_line.subcommand(), line.error());
    return body(*line);
}

extern const Subcommand info_subcommand;
extern const Subcommand import_subcommand;
extern const Subcommand export_subcommand;
extern const Subcommand pcm_subcommand;
extern const Subcommand dpcm_subcommand;
extern const Subcommand dct_subcommand;
extern const Subcommand jpeg_subcommand;
extern const Subcommand subband_subcommand;
extern const Subcommand vq_subcommand;
extern const Subcommand subsample_subcommand;
extern const Subcommand taps_subcommand;
extern const Subcommand spectrum_subcommand;
extern const Subcommand motion_subcommand;
extern const Subcommand vectors_subcommand;
extern const Subcommand import_sequence_subcommand;
extern const Subcommand compare_subcommand;
extern const Subcommand stats_subcommand;
extern const Subcommand rd_subcommand;
