// The launcher as a process.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "test_support.h"

namespace {

TEST(LauncherProcess, OpensWithTheBuildsConfigurationAndEndsWithZero) {
    TempDir dir;
    const std::string log = dir.file("log");
    auto result = run_process({std::string(BIN_DIR) + "/Vork_Start"},
                              {"QT_QPA_PLATFORM=offscreen", "VORK_AUTOMATION=log=" + log + ";close=MainBox"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_text(log), "dialog MainBox shown: Image Coding - Demo\n");
}

TEST(LauncherProcess, WithoutAConfigurationSetUpComesFirstAndCancelEndsWithOne) {
    TempDir dir;
    const std::string copy = dir.file("Vork_Start");
    write_bytes(copy, read_bytes(std::string(BIN_DIR) + "/Vork_Start"));
    ::chmod(copy.c_str(), 0755);
    const std::string log = dir.file("log");
    auto result = run_process({copy}, {"QT_QPA_PLATFORM=offscreen",
                                       "VORK_AUTOMATION=log=" + log + ";boxes=ok;commands=SetupBox:2"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(read_text(log),
              "dialog SetupBox shown: Set Up Directories\n"
              "dialog ErrorBox shown\n"
              "box ErrorBox Error: | Initialization file is not correct!\n");
    EXPECT_FALSE(file_exists(dir.file("Vork_Start.INI")));
}

}  // namespace
