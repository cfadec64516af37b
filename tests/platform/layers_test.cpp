// The layers include downwards only: the coders' library knows no other
// folder and no Qt, the picture layer knows the coders' library, and the
// desktop layer knows both but no program and nothing under tools/. A quoted
// include is resolved by its name against the headers of every folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path source_dir = SOURCE_DIR;

// The first folder under the source tree a path lies in ("coders", "platform").
std::string top_folder(const fs::path& file) { return fs::relative(file, source_dir).begin()->string(); }

// Every header of the tree by its name, and the top folders holding one of that name.
std::map<std::string, std::set<std::string>> headers_by_name() {
    std::map<std::string, std::set<std::string>> headers;
    for (const char* top : {"coders", "pictures", "platform", "tools", "viewer", "launcher", "pcm", "dpcm", "subsample",
                            "motion", "dct", "jpeg", "subband", "lomvisal"})
        if (fs::exists(source_dir / top))
            for (const auto& entry : fs::recursive_directory_iterator(source_dir / top))
                if (entry.path().extension() == ".h")
                    headers[entry.path().filename().string()].insert(top_folder(entry.path()));
    return headers;
}

struct Include {
    std::string name;
    bool angled;
};

std::vector<Include> includes_of(const fs::path& file) {
    std::vector<Include> found;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const std::size_t hash = line.find_first_not_of(" \t");
        if (hash == std::string::npos || line[hash] != '#') continue;
        const std::size_t word = line.find_first_not_of(" \t", hash + 1);
        if (word == std::string::npos || line.compare(word, 7, "include") != 0) continue;
        const std::size_t open = line.find_first_of("\"<", word + 7);
        if (open == std::string::npos) continue;
        const std::size_t close = line.find(line[open] == '"' ? '"' : '>', open + 1);
        if (close == std::string::npos) continue;
        found.push_back({line.substr(open + 1, close - open - 1), line[open] == '<'});
    }
    return found;
}

// The includes of one layer's sources that reach a folder outside `allowed`,
// or a Qt header where Qt is not allowed, as "file: header (folder)" lines.
std::vector<std::string> stray_includes(const std::string& layer, const std::set<std::string>& allowed, bool qt) {
    static const auto headers = headers_by_name();
    std::vector<std::string> stray;
    for (const auto& entry : fs::recursive_directory_iterator(source_dir / layer)) {
        const fs::path& file = entry.path();
        if (file.extension() != ".h" && file.extension() != ".cpp") continue;
        const std::string shown = fs::relative(file, source_dir).string();
        for (const Include& include : includes_of(file)) {
            if (include.angled) {
                if (!qt && include.name.starts_with("Q")) stray.push_back(shown + ": <" + include.name + ">");
                continue;
            }
            const std::string name = fs::path(include.name).filename().string();
            const auto owners = headers.find(name);
            if (owners == headers.end()) continue;
            bool reachable = false;
            for (const std::string& owner : owners->second) reachable = reachable || allowed.contains(owner);
            if (!reachable) stray.push_back(shown + ": " + include.name + " (" + *owners->second.begin() + ")");
        }
    }
    return stray;
}

std::string lines(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += item + "\n";
    return text;
}

TEST(Layers, ReadTheTree) {
    const auto headers = headers_by_name();
    ASSERT_TRUE(headers.contains("coder.h") && headers.contains("dialog.h")) << "no headers under " << source_dir;
    EXPECT_EQ(headers.at("dialog.h"), std::set<std::string>{"platform"});
}

TEST(Layers, TheCodersLibraryKnowsNothingAboveIt) {
    const auto stray = stray_includes("coders", {"coders"}, false);
    EXPECT_TRUE(stray.empty()) << lines(stray);
}

TEST(Layers, ThePictureLayerKnowsOnlyTheCoders) {
    const auto stray = stray_includes("pictures", {"pictures", "coders"}, true);
    EXPECT_TRUE(stray.empty()) << lines(stray);
}

TEST(Layers, TheDesktopLayerKnowsNoProgramAndNoTool) {
    const auto stray = stray_includes("platform", {"platform", "pictures", "coders"}, true);
    EXPECT_TRUE(stray.empty()) << lines(stray);
}

}  // namespace
