// The input as a directory configuration file, read with both key sets, and
// as the path of an executable for config_path_for.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dir_config.h"
#include "fuzz_support.h"

namespace {

constexpr std::string_view untouched = "<untouched>";  // holds a blank, so no value read can equal it

bool is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A value is one run of non-white characters from one piece of at most 99,
// the key's letters and the line end included.
bool plausible_value(const std::string& value) {
    return value.size() < config_value_limit && std::none_of(value.begin(), value.end(), is_white);
}

// What a value reads back as once the writer has given it its separator.
std::string written_back(std::string value) {
    if (value.empty()) return "./";
    if (value.back() != directory_separator) value.push_back(directory_separator);
    return value;
}

void check_key_set(std::string_view text, ConfigKeys keys, MemoryFile& input, MemoryFile& rewritten) {
    DirConfig config{std::string(untouched), std::string(untouched), std::string(untouched), std::string(untouched),
                     std::string(untouched)};
    const bool complete = read_dir_config(input.path(), keys, config).ok();

    const auto names = config_key_names(keys);
    const auto fields = config_fields(config, keys);
    for (std::size_t k = 0; k < names.size(); ++k) {
        const bool read = *fields[k] != untouched;
        fuzz_check(!read || plausible_value(*fields[k]), "a value is a run of at most 98 non-white characters");
        fuzz_check(!read || text.find(names[k]) != std::string_view::npos, "a value is read only under its key");
        if (complete)
            fuzz_check(text.find(names[k]) != std::string_view::npos, "a complete file names every key");
    }
    // Fields of the other set stay as they were.
    const std::string* others[] = {&config.exec_dir, &config.data_dir, &config.sequ_dir, &config.move_dir};
    for (const std::string* other : others)
        if (std::find(fields.begin(), fields.end(), other) == fields.end())
            fuzz_check(*other == untouched, "reading leaves the other key set's fields alone");

    // Whatever was read, written back and read again, is the same directory:
    // the value with its separator. Values of more than 90 characters do not
    // fit a 99-character piece after "EXECDIR " and are left out here.
    if (!complete) return;
    std::array<std::string, 3> values;
    for (std::size_t k = 0; k < values.size(); ++k) values[k] = *fields[k] == untouched ? "" : *fields[k];
    if (std::any_of(values.begin(), values.end(), [](const std::string& v) { return v.size() > 90; })) return;
    const std::string written = dir_config_text(keys == ConfigKeys::launcher ? launcher_title : motion_title, keys,
                                                values);
    rewritten.assign(std::span(reinterpret_cast<const std::uint8_t*>(written.data()), written.size()));
    DirConfig again;
    fuzz_check(read_dir_config(rewritten.path(), keys, again).ok(), "a written file reads as complete");
    const auto again_fields = config_fields(again, keys);
    for (std::size_t k = 0; k < values.size(); ++k)
        fuzz_check(*again_fields[k] == written_back(values[k]), "a written value reads back with its separator");
}

void check_config_path(std::string_view executable) {
    const std::string path = config_path_for(executable);
    fuzz_check(path.size() >= 4 && path.compare(path.size() - 4, 4, ".INI") == 0, "a configuration path ends in .INI");
    const std::string_view stem = std::string_view(path).substr(0, path.size() - 4);
    fuzz_check(executable.substr(0, stem.size()) == stem, "the path keeps the executable's path up to its extension");
    const std::string_view extension = executable.substr(stem.size());
    const std::size_t slash = executable.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? executable : executable.substr(slash + 1);
    if (extension.empty())
        fuzz_check(name.find('.', 1) == std::string_view::npos, "a file name with a dot after its start loses it");
    else
        fuzz_check(extension.front() == '.' && extension.size() < name.size() &&
                       extension.find_first_of("./", 1) == std::string_view::npos,
                   "the extension is the file name's last dot on, never its whole name");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryFile input, rewritten;
    input.assign(std::span(data, size));
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_key_set(text, ConfigKeys::launcher, input, rewritten);
    check_key_set(text, ConfigKeys::motion, input, rewritten);
    check_config_path(text);
    return 0;
}
