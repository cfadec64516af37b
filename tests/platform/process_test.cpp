// Starting programs, and the demos' start-up as whole processes.
#include "process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "demo_startup.h"
#include "test_support.h"

namespace {

TEST(Process, CommandLinesAreSplitAtSpaces) {
    EXPECT_EQ(split_command_line("/a/Tov_View -caption x;~~y -xy 1 2  /t/p"),
              (std::vector<std::string>{"/a/Tov_View", "-caption", "x;~~y", "-xy", "1", "2", "/t/p"}));
    EXPECT_TRUE(split_command_line("").empty());
}

TEST(Process, AStartSucceedsOnlyWhenTheProgramRuns) {
    TempDir dir;
    write_text(dir.file("not-executable"), "#!/bin/sh\n");
    EXPECT_TRUE(start_command_line("/bin/true --ignored"));
    EXPECT_FALSE(start_command_line(dir.file("missing")));
    EXPECT_FALSE(start_command_line(dir.file("not-executable")));
    EXPECT_FALSE(start_command_line(dir.path()));
    EXPECT_FALSE(start_command_line(""));
}

TEST(Process, NothingIsInterpretedByAShell) {
    TempDir dir;
    const std::string witness = dir.file("witness");
    EXPECT_TRUE(start_command_line("/bin/echo ;touch " + witness));
    ::usleep(200 * 1000);
    EXPECT_FALSE(file_exists(witness));
}

TEST(DemoStartup, TheConfigurationPathIsTheRestOfTheCommandLine) {
    const char* words[] = {"birk", "/home/a", "b/Vork_Start.INI"};
    EXPECT_EQ(config_path_from_arguments(3, const_cast<char**>(words)), "/home/a b/Vork_Start.INI");
    const std::string long_path(150, 'p');
    const char* long_words[] = {"birk", long_path.c_str()};
    EXPECT_EQ(config_path_from_arguments(2, const_cast<char**>(long_words)).size(), 99u);
}

struct StartupCase {
    const char* program;
    const char* caption;
};

void PrintTo(const StartupCase& c, std::ostream* out) { *out << c.program; }

class DemoStartupProcess : public testing::TestWithParam<StartupCase> {};

TEST_P(DemoStartupProcess, WithoutAConfigurationItShowsTheErrorAndEnds) {
    TempDir dir;
    const std::string log = dir.file("log");
    auto result = run_process({std::string(BIN_DIR) + "/" + GetParam().program},
                              {"QT_QPA_PLATFORM=offscreen", "VORK_AUTOMATION=log=" + log + ";boxes=ok"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(read_text(log),
              "dialog ErrorBox shown\n"
              "box ErrorBox Error: | Initialization file is not correct!\nUse `Set Up' to correct it!\n");
}

TEST_P(DemoStartupProcess, WithTheDefaultConfigurationItOpensItsDialog) {
    TempDir dir;
    const std::string log = dir.file("log");
    const std::string picture = dir.file("main.png");
    auto result = run_process({std::string(BIN_DIR) + "/" + GetParam().program, std::string(BIN_DIR) + "/Vork_Start.INI"},
                              {"QT_QPA_PLATFORM=offscreen",
                               "VORK_AUTOMATION=log=" + log + ";screenshot=MainBox:" + picture + ";close=MainBox"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_text(log), std::string("dialog MainBox shown: ") + GetParam().caption + "\n");
    EXPECT_GT(read_bytes(picture).size(), 1000u) << "the dialog was drawn";
}

TEST_P(DemoStartupProcess, WithoutADisplayItSaysSoAndEnds) {
    auto result = run_process({std::string(BIN_DIR) + "/" + GetParam().program, std::string(BIN_DIR) + "/Vork_Start.INI"},
                              {"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "I am awfully sorry, but `BorDlg' was not imported!\n");
}

INSTANTIATE_TEST_SUITE_P(StillDemos, DemoStartupProcess,
                         testing::Values(StartupCase{"birk", "Pulse Code Modulation (PCM) - Demo"},
                                         StartupCase{"tjeld", "Differential Pulse Code Modulation (DPCM) - Demo"},
                                         StartupCase{"halvmora", "Subsampling - Demo"}),
                         [](const auto& info) { return std::string(info.param.program); });

}  // namespace
