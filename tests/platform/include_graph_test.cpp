// The desktop layer's modules include one another one way only: the graph of
// `#include "..."` lines among platform/'s modules (a module is a .h and its
// .cpp) has no cycle, and the automation is included by the application alone,
// so that nothing in the layer calls it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Graph = std::map<std::string, std::set<std::string>>;  // module -> the modules it includes

// The NAME of a line `#include "NAME.h"` (blanks allowed around the '#'), or
// "" for any other line. Read by hand: std::regex sets off GCC 12's
// -Wmaybe-uninitialized inside the library under the sanitizers.
std::string quoted_header(const std::string& line) {
    const auto after_blanks = [&](std::size_t at) { return line.find_first_not_of(" \t", at); };
    std::size_t at = after_blanks(0);
    if (at == std::string::npos || line[at] != '#') return "";
    at = after_blanks(at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) return "";
    at = after_blanks(at + 7);
    if (at == std::string::npos || line[at] != '"') return "";
    const std::size_t end = line.find('"', at + 1);
    if (end == std::string::npos || end - at - 1 <= 2 || line.compare(end - 2, 2, ".h") != 0) return "";
    return line.substr(at + 1, end - at - 3);
}

std::set<std::string> quoted_includes(const fs::path& file) {
    std::set<std::string> included;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (std::string name = quoted_header(line); !name.empty()) included.insert(name);
    return included;
}

// Includes of headers from elsewhere (coders/, pictures/) are left out: only the layer's own modules count.
Graph include_graph(const fs::path& directory) {
    Graph graph;
    for (const auto& entry : fs::directory_iterator(directory)) {
        const fs::path& file = entry.path();
        if (file.extension() != ".h" && file.extension() != ".cpp") continue;
        graph[file.stem().string()];
    }
    for (const auto& entry : fs::directory_iterator(directory)) {
        const fs::path& file = entry.path();
        if (file.extension() != ".h" && file.extension() != ".cpp") continue;
        const std::string module = file.stem().string();
        for (const std::string& included : quoted_includes(file))
            if (included != module && graph.contains(included) && fs::exists(directory / (included + ".h")))
                graph[module].insert(included);
    }
    return graph;
}

// A cycle as the modules along it, the first repeated at the end; empty when there is none.
std::vector<std::string> find_cycle(const Graph& graph) {
    enum class Mark { unseen, on_path, done };
    std::map<std::string, Mark> marks;
    std::vector<std::string> path;
    std::vector<std::string> cycle;
    auto visit = [&](auto& self, const std::string& module) -> bool {
        marks[module] = Mark::on_path;
        path.push_back(module);
        if (const auto found = graph.find(module); found != graph.end())
            for (const std::string& next : found->second) {
                if (marks[next] == Mark::on_path) {
                    cycle.assign(std::find(path.begin(), path.end(), next), path.end());
                    cycle.push_back(next);
                    return true;
                }
                if (marks[next] == Mark::unseen && self(self, next)) return true;
            }
        path.pop_back();
        marks[module] = Mark::done;
        return false;
    };
    for (const auto& [module, includes] : graph)
        if (marks[module] == Mark::unseen && visit(visit, module)) return cycle;
    return {};
}

std::string joined(const std::vector<std::string>& modules) {
    std::string text;
    for (const std::string& module : modules) text += (text.empty() ? "" : " -> ") + module;
    return text;
}

TEST(IncludeGraph, ReadsTheQuotedIncludesOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"#include \"dialog.h\"", "dialog"},
        {"  #  include   \"trace.h\"  // why", "trace"},
        {"#include <vector>", ""},
        {"// #include \"dialog.h\"", ""},
        {"#include \"table.hpp\"", ""},
        {"#include \".h\"", ""},
        {"#include \"open.h", ""},
        {"#", ""},
    };
    for (const auto& [line, name] : cases) EXPECT_EQ(quoted_header(line), name) << line;
}

TEST(IncludeGraph, FindsACycleWhereThereIsOne) {
    const struct {
        Graph graph;
        std::vector<std::string> cycle;
    } cases[] = {
        {{{"a", {"b"}}, {"b", {}}}, {}},
        {{{"a", {"b", "c"}}, {"b", {"d"}}, {"c", {"d"}}, {"d", {}}}, {}},  // a diamond is no cycle
        {{{"a", {"b"}}, {"b", {"a"}}}, {"a", "b", "a"}},
        {{{"a", {"b"}}, {"b", {"c"}}, {"c", {"b"}}}, {"b", "c", "b"}},
        {{{"dialog", {"automation"}}, {"automation", {"picture_window"}}, {"picture_window", {"dialog"}}},
         {"automation", "picture_window", "dialog", "automation"}},
    };
    for (const auto& c : cases) EXPECT_EQ(find_cycle(c.graph), c.cycle) << joined(c.cycle);
}

TEST(IncludeGraph, TheDesktopLayerHasNoCycle) {
    const Graph graph = include_graph(PLATFORM_DIR);
    ASSERT_TRUE(graph.contains("dialog") && graph.contains("automation")) << "no modules read from " << PLATFORM_DIR;
    EXPECT_TRUE(graph.at("automation").contains("dialog")) << "the includes are not read";
    const std::vector<std::string> cycle = find_cycle(graph);
    EXPECT_TRUE(cycle.empty()) << "platform/ includes round in a circle: " << joined(cycle);
}

TEST(IncludeGraph, OnlyTheApplicationIncludesTheAutomation) {
    std::vector<std::string> includers;
    for (const auto& [module, includes] : include_graph(PLATFORM_DIR))
        if (includes.contains("automation")) includers.push_back(module);
    EXPECT_EQ(includers, std::vector<std::string>{"application"});
}

}  // namespace
