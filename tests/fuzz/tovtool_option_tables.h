// The option tables of tovtool's subcommands as the argument fuzzer knows
// them. The fuzzer links only the word sorter, not the subcommands, so it
// keeps its copy here; a test of the tool holds every copy against the
// subcommand's own table, so that a new option cannot go unfuzzed.
#pragma once

#include <span>
#include <string_view>

#include "arguments.h"

namespace fuzz_tables {

inline constexpr OptionSpec pcm[] = {{"bits", true}, {"dither", true}, {"errors", true}, {"seed", true},
                                     {"error-image", true}};
inline constexpr OptionSpec dpcm[] = {{"bits", true}, {"odd", false},   {"model", true},
                                      {"table", true}, {"errors", true}, {"seed", true}};
inline constexpr OptionSpec motion[] = {{"vectors", true}, {"block", true}, {"frames", true}};
inline constexpr OptionSpec vectors[] = {{"method", true}, {"range", true}, {"block", true}, {"frames", true}};
inline constexpr OptionSpec dct[] = {{"block", true}, {"keep", true}, {"step", true}};
inline constexpr OptionSpec subsample[] = {{"factor", true}, {"taps", true}, {"window", true},
                                           {"error-image", true}};
inline constexpr OptionSpec spectrum[] = {{"uncentred", false}, {"log", false}};
inline constexpr OptionSpec import_sequence[] = {{"first", true}, {"count", true}, {"frames", true}, {"crop", true}};
inline constexpr OptionSpec jpeg[] = {{"decode", false}, {"quality", true}, {"optimise", false}};
inline constexpr OptionSpec subband[] = {{"filter", true}, {"levels", true}, {"step", true}, {"zero", true},
                                         {"steps", true}};
inline constexpr OptionSpec vq[] = {{"block", true}, {"bits", true}, {"train", true}};
inline constexpr OptionSpec taps[] = {{"factor", true}, {"taps", true}, {"window", true}};
inline constexpr OptionSpec rd[] = {{"output", true}, {"technique", true}, {"table", true}, {"images", true},
                                    {"quality", true}};

struct Table {
    std::string_view subcommand;  // empty: no subcommand's, a table without options
    std::span<const OptionSpec> options;
};

// New tables go last, so that the first byte of every input in the corpus
// still picks the table it was written for.
inline constexpr Table tables[] = {
    {"pcm", pcm},     {"dpcm", dpcm},         {"motion", motion},
    {"vectors", vectors}, {"subsample", subsample}, {"spectrum", spectrum},
    {"import-sequence", import_sequence}, {"", {}}, {"dct", dct},
    {"jpeg", jpeg},   {"subband", subband},   {"vq", vq},
    {"taps", taps},   {"rd", rd},
};

}  // namespace fuzz_tables
