/*
 * Turns option texts into checked values and reads and writes whole files for the subcommands.
 * Failures come back as results worded for the user, and nothing is printed here. A caller that
 * writes should call outputs_apart_from_inputs first, since write_whole_file does not compare its
 * path with the inputs.
 */
#include "tool_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <new>
#include <string>

#include "atomic_file.h"
#include "dpcm_tables.h"
#include "input_file.h"
#include "memory_seam.h"
#include "tov_file.h"

Result<double> parse_error_probability(std::string_view option, std::string_view text) {
    auto value = parse_real(option, text, 0.0, 1.0);
    // Exactly 0 passes, as does 0.0001; 0.00005 is inside parse_real's range but is refused here.
    if (value && *value != 0.0 && *value < 0.0001)
        return Failure{"--" + std::string(option) + " must be 0 or from 0.0001 to 1, not '" + std::string(text) + "'"};
    return value;
}

Result<SeedSource> parse_seed(std::string_view option, std::string_view text) {
    auto seed = parse_integer(option, text, 0, 2147483647);
    if (!seed) return Failure{seed.error()};
    // Seeds that differ by a multiple of 65536 give the same source: 65541 and 5 both yield 5.
    const auto low_bits = std::uint16_t(*seed & 0xFFFF);
    return SeedSource([low_bits] { return low_bits; });
}

Result<int> table_row_for(const std::optional<std::string>& table_option, const std::string& image_path) {
    // Without the option, "pics/trevor.TOV" looks up "trevor". The comparison is exact, so upper
    // and lower case count.
    const std::string table = table_option.value_or(std::filesystem::path(image_path).stem().string());
    for (int k = 0; k < dpcm_image_count; ++k)
        if (dpcm_image_names[std::size_t(k)] == table) return k;
    std::string names;
    for (std::string_view name : dpcm_image_names) names += (names.empty() ? "" : ", ") + std::string(name);
    return Failure{"no coefficients for '" + table + "'; --table must name one of " + names};
}

namespace {

std::string system_reason() { return std::strerror(errno); }

}  // namespace

Result<std::vector<std::uint8_t>> read_whole_file(const std::string& path, std::uint64_t cap) {
    return read_input_file(path, cap);
}

Result<void> outputs_apart_from_inputs(std::span<const std::string> inputs, std::span<const std::string> outputs) {
    for (const std::string& output : outputs) {
        struct stat out {};
        if (::stat(output.c_str(), &out) != 0) continue;  // not there yet: it cannot be an input
        for (const std::string& input : inputs) {
            struct stat in {};
            // Device and inode together identify a file whatever path or link leads to it. An
            // input that cannot be examined matches nothing and is left for the later read to
            // report.
            if (::stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
                return Failure{output + ": it is the input " + input + "; the output needs a file of its own"};
        }
    }
    return {};
}

Result<void> write_whole_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    auto file = open_result(path);
    if (!file) return Failure{path + ": cannot create it: " + file.error()};
    // Empty content skips fwrite, as an empty span's pointer may be null.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file->stream.get()) == bytes.size();
    // Taken at once, because building the message below could change errno.
    const std::string why = system_reason();
    if (!written) return Failure{path + ": cannot write it: " + why};  // the temporary goes with `file`
    // The stream is handed over here, so file must not be written to afterwards.
    if (auto finished = finish_result(std::move(file->stream), file->pending); !finished)
        return Failure{path + ": cannot write it: " + finished.error()};
    return {};
}
