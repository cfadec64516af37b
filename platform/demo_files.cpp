/*
 * Joins the general coding and file helpers to the demos' wording and result names. The two coding
 * functions hand demo_words and demo_result_places to the pipeline, which does the reading, coding
 * and writing. write_kept_file writes by itself in three steps: reserve a name, fill a pending
 * file, then let that file take the name.
 */
#include "demo_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>

#include "atomic_file.h"
#include "memory_seam.h"
#include "result_launch.h"

namespace {

// Carries a message but no path, since running out of memory concerns no single file.
Failure no_memory() { return Failure{"GlobalAllocPtr failed."}; }

}  // namespace

// The reasons are the system's; the boxes say what the demos have always said.
const TovWords demo_words = {
    [](const std::string& path, const std::string&) { return Failure{path, "Can't open input file."}; },
    [](const std::string& path, const std::string& why) { return Failure{path, "Can't use input file: " + why + "."}; },
    [](const std::string&) { return no_memory(); },
    [](const std::string& path, const std::string&) { return Failure{path, "Can't open output file."}; },
    [](const std::string& path, const std::string&) {
        return Failure{path, "Can't write output file: the disk may be full."};
    },
};

// bad_alloc is still caught after memory_available has agreed, because the allocation itself can
// fail. The buffer comes back filled with zeros.
Result<std::vector<std::uint8_t>> allocate_demo_buffer(std::size_t bytes) {
    if (!memory_available(bytes)) return no_memory();
    try {
        return std::vector<std::uint8_t>(bytes);
    } catch (const std::bad_alloc&) {
        return no_memory();
    }
}

namespace {

// next_result holds config by reference, so the places must not outlive it; both callers use them
// within a single call. The index it is given is ignored, as make_result_path finds the next name.
// A failure keeps its title and gets the demos' message.
ResultPlaces demo_result_places(const DirConfig& config) {
    auto next_result = [&config](std::size_t) -> Result<std::string> {
        auto path = make_result_path(config.temp_dir);
        if (!path) return Failure{path.failure().title(), "Can't open output file."};
        return path;
    };
    return {next_result, TovCreateMode::reserved};
}

}  // namespace

Result<CodedResults> code_demo_image(const DirConfig& config, const std::string& input_path, const ImageCoder& coder) {
    return code_tov_image({demo_words, demo_result_places(config)}, input_path, coder);
}

Result<CodedResults> code_demo_sized_images(const DirConfig& config, const std::string& input_path,
                                            const SizedImageCoder& coder) {
    return code_tov_sized_images({demo_words, demo_result_places(config)}, input_path, coder);
}

Result<std::string> write_kept_file(const DirConfig& config, std::span<const std::uint8_t> bytes) {
    auto made = make_result_path(config.temp_dir, result_name_count, kept_file_suffix);
    if (!made) return Failure{made.failure().title(), "Can't open output file."};
    const std::string path = std::move(made.value());
    // Beside the file just reserved, which keeps the name until the whole
    // file replaces it; never through a link planted in its place.
    auto file = open_result(path, ResultTarget::reserved);
    // The reserved name is already on disk, so it has to be removed when nothing will be written
    // to it.
    if (!file) {
        ::unlink(path.c_str());
        return Failure{path, "Can't open output file."};
    }
    // An empty span counts as written without calling fwrite, since its data() may be null.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file->stream.get()) == bytes.size();
    // A short write skips finish_result, so a partial file does not take the name. On either
    // failure both the pending file and the reserved one are given up.
    if (!written || !finish_result(std::move(file->stream), file->pending)) {
        file->pending.abandon();
        ::unlink(path.c_str());
        return Failure{path, "Can't write output file: the disk may be full."};
    }
    return path;
}

Result<TovImage> read_demo_input(const std::string& path, int frames) {
    return read_tov_image(path, demo_words, frames);
}
