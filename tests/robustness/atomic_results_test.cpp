// Results reach their names whole or not at all: a run killed at any moment,
// or one whose write fails, leaves the old file as it was.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ctime>
#include <random>

#include "atomic_file.h"
#include "stale_results.h"
#include "test_support.h"

namespace {

std::string tovtool_program() { return std::string(BIN_DIR) + "/tovtool"; }

// The names in `dir` other than `kept`, split into temporaries and the rest.
struct Leftovers {
    std::vector<std::string> temporaries, others;
};
Leftovers leftovers(const std::string& dir, const std::vector<std::string>& kept) {
    Leftovers found;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (std::find(kept.begin(), kept.end(), name) != kept.end()) continue;
        (is_temporary_result_name(name) ? found.temporaries : found.others).push_back(name);
    }
    return found;
}

void age_by_days(const std::string& path, int days) {
    const std::time_t then = std::time(nullptr) - days * 86400;
    const struct timespec times[2] = {{then, 0}, {then, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

struct LargeRun {
    TempDir dir;
    static constexpr int side = 4096;
    std::string input = dir.file("in.TOV"), output = dir.file("out.TOV");
    std::vector<std::uint8_t> old = read_bytes(std::string(DATA_DIR) + "/camm200.TOV");
    LargeRun() {
        write_bytes(input, tov_bytes(side, side, noise_bytes(std::size_t(side) * side, 5)));
        write_bytes(output, old);
    }
    std::vector<std::string> coding() const { return {tovtool_program(), "pcm", "--bits", "3", input, output}; }
};

// Killed early, midway or late: the final name holds the old file or the
// whole result, never a part; what a killed run leaves is a temporary only.
TEST(AtomicResults, ARunKilledAtAnyMomentLeavesTheOldFileOrTheWholeResult) {
    LargeRun run;
    std::mt19937 random(20270104);
    std::uniform_int_distribution<int> delay_ms(0, 400);
    int old_seen = 0;
    for (int attempt = 0; attempt < 12; ++attempt) {
        {
            ChildProcess child(run.coding());
            ::usleep(useconds_t(delay_ms(random)) * 1000);
            child.signal(SIGKILL);
            child.wait(10000);
        }
        const auto now = read_bytes(run.output);
        if (now == run.old) {
            ++old_seen;
        } else {
            ASSERT_EQ(now.size(), 512 + std::size_t(LargeRun::side) * LargeRun::side) << "a part under the final name";
            write_bytes(run.output, run.old);
        }
        const Leftovers left = leftovers(run.dir.path(), {"in.TOV", "out.TOV"});
        EXPECT_TRUE(left.others.empty()) << left.others.front();
        EXPECT_LE(left.temporaries.size(), std::size_t(attempt + 1));
    }
    EXPECT_GT(old_seen, 0) << "no run was killed while it wrote";

    // What the killed runs left goes with the next start's clean-up, once old.
    for (const std::string& name : leftovers(run.dir.path(), {}).temporaries) age_by_days(run.dir.file(name), 2);
    remove_stale_results(run.dir.path() + "/");
    const Leftovers left = leftovers(run.dir.path(), {"in.TOV", "out.TOV"});
    EXPECT_TRUE(left.temporaries.empty() && left.others.empty());
}

// The clean-up knows the temporaries and the demos' copies of own pictures
// by their names, and only once they are a day old.
TEST(AtomicResults, TheStaleCleanUpRemovesOldTemporariesAndOwnCopies) {
    TempDir dir;
    const std::vector<std::string> stale = {".out.TOV.vork-part-a1B2c3", ".Pavex_AB.CDE.vork-part-zzzzzz", "Own_x1Y2z3.TOV"};
    const std::vector<std::string> kept = {"Own_fresh1.TOV", "Own_toolong7.TOV", "Own_ab.TOV", ".out.TOV.vork-part-a1",
                                           "out.TOV.vork-part-a1B2c3", "mine.TOV"};
    for (const std::string& name : stale) write_text(dir.file(name), "x");
    for (const std::string& name : kept) write_text(dir.file(name), "x");
    for (const std::string& name : stale) age_by_days(dir.file(name), 2);
    for (const std::string& name : kept)
        if (name != "Own_fresh1.TOV") age_by_days(dir.file(name), 2);
    EXPECT_EQ(remove_stale_results(dir.path() + "/"), int(stale.size()));
    for (const std::string& name : stale) EXPECT_FALSE(file_exists(dir.file(name))) << name;
    for (const std::string& name : kept) EXPECT_TRUE(file_exists(dir.file(name))) << name;
}

// A result that cannot be written whole (each file may hold 1 MB here; the
// result holds 16 MB) is refused and the old file stays, with no temporary.
TEST(AtomicResults, AFailedWriteLeavesTheOldFile) {
    LargeRun run;
    const auto result = run_process(run.coding(), {}, ProcessLimits{1 << 20, 60000});
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.err.find("out.TOV: cannot write it: File too large"), std::string::npos) << result.err;
    EXPECT_EQ(read_bytes(run.output), run.old);
    const Leftovers left = leftovers(run.dir.path(), {"in.TOV", "out.TOV"});
    EXPECT_TRUE(left.temporaries.empty() && left.others.empty());
}

// The same on a file system that is full.
TEST(AtomicResults, AFullFileSystemLeavesTheOldFile) {
    LargeRun run;
    const std::string small = run.dir.file("small");
    std::filesystem::create_directory(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=2m") != 0) GTEST_SKIP() << "cannot mount a small tmpfs here";
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount(path.c_str()); }
    } unmount{small};
    const std::string output = small + "/out.TOV";
    write_bytes(output, run.old);
    const auto result = run_process({tovtool_program(), "pcm", "--bits", "3", run.input, output});
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.err.find("No space left on device"), std::string::npos) << result.err;
    EXPECT_EQ(read_bytes(output), run.old);
    const Leftovers left = leftovers(small, {"out.TOV"});
    EXPECT_TRUE(left.temporaries.empty() && left.others.empty());
}

}  // namespace
