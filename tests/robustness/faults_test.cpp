// Faults around the programs: a temporary directory that fills up, results
// left behind by viewers that were killed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "dir_config.h"
#include "test_support.h"

namespace {

std::string program(const char* name) { return std::string(BIN_DIR) + "/" + name; }

struct DemoSetup {
    TempDir dir;
    std::string temp = dir.file("tmp") + "/", config = dir.file("demo.INI"), log = dir.file("log");
    DemoSetup() {
        ::mkdir(dir.file("tmp").c_str(), 0700);
        EXPECT_TRUE(write_dir_config(config, launcher_title, ConfigKeys::launcher,
                                     {std::string(BIN_DIR) + "/", std::string(DATA_DIR) + "/", temp}));
    }
    std::vector<std::string> environment(const std::string& directives) const {
        return {"QT_QPA_PLATFORM=offscreen", "VORK_AUTOMATION=log=" + log + ";boxes=ok;start=log;" + directives};
    }
    std::vector<std::string> results() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.file("tmp")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

void age(const std::string& path, int days) {
    const struct timespec times[2] = {{std::time(nullptr) - days * 86400, 0}, {std::time(nullptr) - days * 86400, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// The result does not fit (each file may hold 20 000 bytes; a result holds
// 40 512): the demo says so, leaves nothing half-written for a viewer, starts
// none, and runs again as soon as there is room. The same with the error
// image asked for (335, Show Error Image): neither of the pair is left.
TEST(Faults, AFullTemporaryDirectoryLeavesNoTruncatedResult) {
    const std::pair<const char*, const char*> runs[] = {
        {"birk", "1,1"}, {"tjeld", "1,1"}, {"halvmora", "1,1"}, {"ravnes", "1,1"}, {"jpeg", "1,1"}, {"subband", "1,1"}, {"lomvisal", "1,1"}, {"birk", "335,1,1"}, {"halvmora", "335,1,1"}};
    for (auto [demo, commands] : runs) {
        SCOPED_TRACE(std::string(demo) + " " + commands);
        DemoSetup setup;
        auto result = run_process({program(demo), setup.config},
                                  setup.environment(std::string("commands=MainBox:") + commands + ";close=MainBox"),
                                  ProcessLimits{20000, 60000});
        EXPECT_EQ(result.status, 0) << result.err;
        const std::string text = read_text(setup.log);
        EXPECT_NE(text.find("Can't write output file: the disk may be full."), std::string::npos) << text;
        EXPECT_EQ(text.find("start "), std::string::npos) << "no viewer for a truncated result: " << text;
        for (const std::string& name : setup.results()) ADD_FAILURE() << "left behind: " << name;

        std::remove(setup.log.c_str());
        result = run_process({program(demo), setup.config}, setup.environment("commands=MainBox:1;close=MainBox"));
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(read_text(setup.log).find("start "), std::string::npos) << "with room the run succeeds";
    }
}

// A viewer killed outright keeps its result; the next demo start removes
// results older than a day that nobody holds open, and nothing else.
TEST(Faults, AtStartADemoRemovesStaleResultsOnly) {
    DemoSetup setup;
    const std::string killed = setup.temp + "Pavex_AA.AAA";
    write_bytes(killed, read_bytes(std::string(DATA_DIR) + "/camm200.TOV"));
    {
        ChildProcess viewer({program("Tov_View"), killed},
                            {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + setup.dir.path()});
        ASSERT_TRUE(wait_until([&] { return file_exists("/proc/" + std::to_string(viewer.pid()) + "/fd/3"); }, 5000));
        ::usleep(300 * 1000);
        viewer.signal(SIGKILL);
        viewer.wait(5000);
    }
    ASSERT_TRUE(file_exists(killed)) << "SIGKILL gives the viewer no chance to delete it";
    age(killed, 2);

    for (const char* name : {"Pavex_AA.AAB", "Pavex_AA.AAC", "old.TOV", "Pavex_AA.AAA.jpg", "Pavex_AA.AAB.jpg", "old.jpg"})
        write_text(setup.temp + name, "x");
    age(setup.temp + "Pavex_AA.AAB", 2);      // held open below
    age(setup.temp + "old.TOV", 2);           // not a result's name
    age(setup.temp + "Pavex_AA.AAA.jpg", 2);  // the JPEG demo's kept file, left by a demo killed
    age(setup.temp + "old.jpg", 2);           // the user's own
    write_text(setup.dir.file("target"), "keep");
    ASSERT_EQ(::symlink(setup.dir.file("target").c_str(), (setup.temp + "Pavex_AA.AAD").c_str()), 0);
    age(setup.temp + "Pavex_AA.AAD", 2);  // a link: never followed, never removed
    ChildProcess holder({"/bin/sh", "-c", "exec 3<" + setup.temp + "Pavex_AA.AAB; exec sleep 60"});
    ASSERT_TRUE(wait_until([&] { return file_exists("/proc/" + std::to_string(holder.pid()) + "/fd/3"); }, 5000));

    auto result = run_process({program("birk"), setup.config}, setup.environment("close=MainBox"));
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> left = {"Pavex_AA.AAB", "Pavex_AA.AAB.jpg", "Pavex_AA.AAC", "Pavex_AA.AAD",
                                           "old.TOV", "old.jpg"};
    EXPECT_EQ(setup.results(), left);
    EXPECT_EQ(read_text(setup.dir.file("target")), "keep");
}

// A demo's copy of the user's own picture goes when the demo closes, and
// when SIGTERM or SIGHUP ends it.
TEST(Faults, ADemoRemovesItsOwnCopyAtCloseAndWhenTerminated) {
    const auto own_copies = [](const DemoSetup& setup) {
        int count = 0;
        for (const std::string& name : setup.results()) count += name.starts_with("Own_");
        return count;
    };
    const std::string picture = "picture=" + std::string(DATA_DIR) + "/camm200.TOV;commands=MainBox:105";
    {
        DemoSetup setup;
        auto result = run_process({program("birk"), setup.config}, setup.environment(picture + ";close=MainBox"));
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(own_copies(setup), 0);
    }
    for (int signal_number : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        DemoSetup setup;
        ChildProcess demo({program("birk"), setup.config}, setup.environment(picture));
        ASSERT_TRUE(wait_until([&] { return own_copies(setup) == 1; }, 10000)) << "the demo made its copy";
        demo.signal(signal_number);
        EXPECT_EQ(demo.wait(10000), 128 + signal_number);
        EXPECT_EQ(own_copies(setup), 0);
    }
}

}  // namespace
