/*
 * Turns a quoted command into runs of tovtool and gathers their results. A command is first cut
 * into lines; run_lines takes such lines, drops duplicates and deals them out to a few threads,
 * each of which turns a line into arguments just before running it. The threads share a queue that
 * no one changes, a counter that hands out its indices and a result map behind a mutex. They must
 * all have ended before the map is returned.
 */
#include "tovtool_runs.h"

#include <algorithm>
#include <cctype>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "tovtool_process.h"

namespace {

constexpr std::string_view data_prefix = "data/";

// A name such as d.TOV or c.jpg: letters, digits and '_', a dot, a letter
// extension; no directory, and not a figure such as 0.001.
bool is_scratch_file(std::string_view word) {
    // The last dot splits the word, so in "a.b.TOV" the stem keeps a dot and fails the test below.
    const std::size_t dot = word.rfind('.');
    // Besides ".TOV" and "d." this turns away the empty word, so word[0] below exists.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == word.size()) return false;
    const auto is = [](std::string_view part, auto test) {
        // The cast matters: the <cctype> functions are undefined for a negative char.
        return std::all_of(part.begin(), part.end(), [&](char c) { return test(static_cast<unsigned char>(c)); });
    };
    return is(word.substr(0, dot), [](unsigned char c) { return std::isalnum(c) || c == '_'; }) &&
           is(word.substr(dot + 1), [](unsigned char c) { return std::isalpha(c); }) &&
           std::isalpha(static_cast<unsigned char>(word[0]));
}

std::string resolved(std::string_view word, const std::string& data_dir, const std::string& scratch) {
    if (word.starts_with(data_prefix)) return data_dir + "/" + std::string(word.substr(data_prefix.size()));
    if (is_scratch_file(word)) return scratch + "/" + std::string(word);
    return std::string(word);
}

}  // namespace

std::vector<std::string> command_lines(std::string_view command) {
    std::vector<std::string> lines;
    for (std::size_t at = 0;;) {
        const std::size_t separator = command.find(" ; ", at);
        std::string_view line = command.substr(at, separator == std::string_view::npos ? command.npos : separator - at);
        while (line.starts_with(' ')) line.remove_prefix(1);
        while (line.ends_with(' ')) line.remove_suffix(1);
        if (!line.empty()) lines.emplace_back(line);
        if (separator == std::string_view::npos) return lines;
        at = separator + 3;
    }
}

std::vector<std::string> tovtool_arguments(std::string_view line, const std::string& data_dir,
                                           const std::string& scratch) {
    std::vector<std::string> arguments;
    for (std::size_t at = 0; at < line.size();) {
        // For the last word find gives npos, which min turns into the end of the line; two blanks
        // in a row give an empty word, skipped below.
        const std::size_t end = std::min(line.find(' ', at), line.size());
        const std::string_view word = line.substr(at, end - at);
        if (!word.empty()) {
            std::string argument;
            // The bound includes word.size() so that a trailing comma keeps its empty last item:
            // "a," comes out as "a," again.
            for (std::size_t item = 0; item <= word.size();) {  // the items of a list such as --train's
                const std::size_t comma = std::min(word.find(',', item), word.size());
                if (item > 0) argument += ',';
                argument += resolved(word.substr(item, comma - item), data_dir, scratch);
                item = comma + 1;
            }
            arguments.push_back(std::move(argument));
        }
        at = end + 1;
    }
    return arguments;
}

std::map<std::string, ProcessResult> run_lines(std::span<const std::string> lines, const std::string& data_dir) {
    const std::set<std::string> distinct(lines.begin(), lines.end());
    const std::vector<std::string> queue(distinct.begin(), distinct.end());
    std::map<std::string, ProcessResult> results;
    std::mutex results_mutex;
    std::atomic<std::size_t> next = 0;
    // Most runs take a few milliseconds and the rest of their time is waiting
    // for the child; a few side by side keep the whole table quick.
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
    {
        // Leaving this block joins the threads, so `results` is complete when it is returned.
        std::vector<std::jthread> pool;
        for (unsigned w = 0; w < workers; ++w)
            pool.emplace_back([&] {
                // next++ gives each index to one thread alone; an index past the end stops the
                // thread.
                for (std::size_t i; (i = next++) < queue.size();) {
                    const TempDir scratch;
                    ProcessResult result = tovtool(tovtool_arguments(queue[i], data_dir, scratch.path()));
                    // Taken only after the run, or the children would run one at a time.
                    const std::lock_guard lock(results_mutex);
                    results.emplace(queue[i], std::move(result));
                }
            });
    }
    return results;
}
