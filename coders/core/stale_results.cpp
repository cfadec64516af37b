/*
 * Deletes leftover files from a temporary directory when their names match, they are old enough
 * and no visible process holds them open. remove_stale_results first collects candidates, then
 * scans /proc once for open files, and only then unlinks what is not held. Files are compared by
 * device and inode, so the path a process opened them under does not matter.
 */
#include "stale_results.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "atomic_file.h"
#include "result_launch.h"

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using Directory = std::unique_ptr<DIR, DirCloser>;

using FileId = std::pair<dev_t, ino_t>;

// Every file some process has open, as far as this user may see: the targets
// of /proc/<pid>/fd/<n>.
std::set<FileId> open_files() {
    std::set<FileId> held;
    Directory processes(::opendir("/proc"));
    if (!processes) return held;
    while (const dirent* process = ::readdir(processes.get())) {
        const std::string pid = process->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string fds = "/proc/" + pid + "/fd";
        Directory descriptors(::opendir(fds.c_str()));
        // The process may have ended since, or belong to another user; it is then passed over.
        if (!descriptors) continue;
        while (const dirent* fd = ::readdir(descriptors.get())) {
            struct stat info {};
            // stat follows the descriptor's link to the open file; lstat would give the link's own
            // identity.
            if (fd->d_name[0] != '.' && ::stat((fds + "/" + fd->d_name).c_str(), &info) == 0)
                held.insert({info.st_dev, info.st_ino});
        }
    }
    return held;
}

bool is_stale_candidate(std::string_view name) {
    return is_result_name(name) || is_kept_file_name(name) || is_own_copy_name(name) || is_temporary_result_name(name);
}

}  // namespace

bool is_own_copy_name(std::string_view name) {
    constexpr std::size_t random_part = 6;
    // With the exact length known, prefix and suffix cannot overlap and six characters lie between
    // them.
    if (name.size() != own_copy_prefix.size() + random_part + own_copy_suffix.size() ||
        !name.starts_with(own_copy_prefix) || !name.ends_with(own_copy_suffix))
        return false;
    for (char c : name.substr(own_copy_prefix.size(), random_part))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

int remove_stale_results(std::string_view temp_dir, std::chrono::seconds age) {
    std::string prefix(temp_dir);
    // opendir fails on an empty name, and the entry names below are appended without a slash.
    if (prefix.empty()) prefix = "./";
    Directory directory(::opendir(prefix.c_str()));
    if (!directory) return 0;
    // With age 3600 at time 10000 the cutoff is 6400: a file of 6399 qualifies, one of 6400 stays.
    const std::time_t cutoff = std::time(nullptr) - std::time_t(age.count());
    std::vector<std::pair<std::string, FileId>> candidates;
    while (const dirent* entry = ::readdir(directory.get())) {
        if (!is_stale_candidate(entry->d_name)) continue;
        const std::string path = prefix + entry->d_name;
        struct stat info {};
        // Never through a link, never another user's file, never a fresh one.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
            info.st_mtime >= cutoff)
            continue;
        candidates.push_back({path, {info.st_dev, info.st_ino}});
    }
    if (candidates.empty()) return 0;
    // Read after the candidates, so a file opened and kept open while they were gathered still
    // counts as held.
    const std::set<FileId> held = open_files();
    int removed = 0;
    for (const auto& [path, id] : candidates)
        if (!held.contains(id) && ::unlink(path.c_str()) == 0) ++removed;
    return removed;
}
