// Starting programs, and the demos' start-up as whole processes.
#include "process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <sstream>

#include "demo_startup.h"
#include "screen_geometry.h"
#include "test_support.h"

namespace {

TEST(Process, CommandLinesAreSplitAtSpaces) {
    // The two spaces before the last word yield no empty word, and characters such as ; and ~ pass
    // through unchanged.
    EXPECT_EQ(split_command_line("/a/Tov_View -caption x;~~y -xy 1 2  /t/p"),
              (std::vector<std::string>{"/a/Tov_View", "-caption", "x;~~y", "-xy", "1", "2", "/t/p"}));
    EXPECT_TRUE(split_command_line("").empty());
}

TEST(Process, AStartSucceedsOnlyWhenTheProgramRuns) {
    TempDir dir;
    write_text(dir.file("not-executable"), "#!/bin/sh\n");
    // Success means that the program could be started. The four calls below fail for a missing
    // file, a file without execute permission, a directory and an empty line.
    EXPECT_TRUE(start_command_line("/bin/true --ignored"));
    EXPECT_FALSE(start_command_line(dir.file("missing")));
    EXPECT_FALSE(start_command_line(dir.file("not-executable")));
    EXPECT_FALSE(start_command_line(dir.path()));
    EXPECT_FALSE(start_command_line(""));
}

TEST(Process, NothingIsInterpretedByAShell) {
    TempDir dir;
    const std::string witness = dir.file("witness");
    // A shell would end the echo at the semicolon and run touch. Here those words are plain
    // arguments of echo, so the witness file must not appear, even after the pause that gives a
    // stray process time.
    EXPECT_TRUE(start_command_line("/bin/echo ;touch " + witness));
    ::usleep(200 * 1000);
    EXPECT_FALSE(file_exists(witness));
}

TEST(DemoStartup, TheConfigurationPathIsTheRestOfTheCommandLine) {
    // A path with a space arrives as two words. The program's name is skipped and the rest joined
    // with one space.
    const char* words[] = {"birk", "/home/a", "b/Vork_Start.INI"};
    EXPECT_EQ(config_path_from_arguments(3, const_cast<char**>(words)), "/home/a b/Vork_Start.INI");
    // A path of 150 characters is cut to 99.
    const std::string long_path(150, 'p');
    const char* long_words[] = {"birk", long_path.c_str()};
    EXPECT_EQ(config_path_from_arguments(2, const_cast<char**>(long_words)).size(), 99u);
}

struct StartupCase {
    const char* program;
    const char* caption;
};

// GoogleTest finds this by its name and signature and prints the program's name for a parameter
// instead of its raw bytes.
void PrintTo(const StartupCase& c, std::ostream* out) { *out << c.program; }

class DemoStartupProcess : public testing::TestWithParam<StartupCase> {};

TEST_P(DemoStartupProcess, WithoutAConfigurationItShowsTheErrorAndEnds) {
    TempDir dir;
    const std::string log = dir.file("log");
    // Run without arguments, so there is no configuration. The automation writes the log and
    // answers the message box with OK, so nobody has to click.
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
    // The automation takes a picture of MainBox and closes it, which lets the process end with
    // status 0.
    auto result = run_process({std::string(BIN_DIR) + "/" + GetParam().program, std::string(BIN_DIR) + "/Vork_Start.INI"},
                              {"QT_QPA_PLATFORM=offscreen",
                               "VORK_AUTOMATION=log=" + log + ";screenshot=MainBox:" + picture + ";close=MainBox"});
    EXPECT_EQ(result.status, 0) << result.err;
    // The whole log is compared, so an additional dialog or error box would fail the test too.
    EXPECT_EQ(read_text(log), std::string("dialog MainBox shown: ") + GetParam().caption + "\n");
    EXPECT_GT(read_bytes(picture).size(), 1000u) << "the dialog was drawn";
}

TEST_P(DemoStartupProcess, WithoutADisplayItSaysSoAndEnds) {
    // The configuration is given, so the missing display is the one thing wrong. The empty
    // variables override whatever display settings the test itself runs under.
    auto result = run_process({std::string(BIN_DIR) + "/" + GetParam().program, std::string(BIN_DIR) + "/Vork_Start.INI"},
                              {"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "I am awfully sorry, but `BorDlg' was not imported!\n");
}

// "place MainBox X Y W H" from an automation log.
std::optional<Box> logged_place(const std::string& log, const std::string& name) {
    std::istringstream lines(read_text(log));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word, what;
        Box box;
        // A line counts when both words and four numbers can be read from it. "dialog MainBox
        // shown: ..." drops out because "shown:" is no number.
        if (words >> word >> what >> box.x >> box.y >> box.width >> box.height && word == "place" && what == name)
            return box;
    }
    return std::nullopt;
}

TEST(DemoPlaces, ASecondDemoOpensBesideTheFirstInsideTheScreen) {
    TempDir dir;
    // Qt's offscreen platform reads its screens from this file, so the size does not depend on the
    // machine.
    write_text(dir.file("screen.json"),
               R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
               R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    auto environment = [&](const std::string& log, const char* more) {
        return std::vector<std::string>{"QT_QPA_PLATFORM=offscreen:configfile=" + dir.file("screen.json"),
                                        "VORK_AUTOMATION=log=" + log + ";places=log" + more};
    };
    const std::string config = std::string(BIN_DIR) + "/Vork_Start.INI";
    // Kept running while the second demo starts; once it ended, its place would be free and the
    // second could take the same one.
    ChildProcess first({std::string(BIN_DIR) + "/birk", config}, environment(dir.file("first"), ""));
    // The logged place shows that the first demo has opened its dialog. Starting the second
    // earlier would leave open which of them claims a place first.
    ASSERT_TRUE(wait_until([&] { return logged_place(dir.file("first"), "MainBox").has_value(); }, 20000));
    auto second = run_process({std::string(BIN_DIR) + "/tjeld", config}, environment(dir.file("second"), ";close=MainBox"));
    EXPECT_EQ(second.status, 0) << second.err;
    const auto a = logged_place(dir.file("first"), "MainBox"), b = logged_place(dir.file("second"), "MainBox");
    // Both places must have been logged before they are dereferenced below.
    ASSERT_TRUE(a && b);
    const Box screen{0, 0, 1920, 1080};
    EXPECT_EQ(inside(*a, screen), *a);
    EXPECT_EQ(inside(*b, screen), *b);
    EXPECT_FALSE(a->overlaps(*b)) << "first at " << a->x << "," << a->y << ", second at " << b->x << "," << b->y;
}

// The last argument names each instance after its program, so a failure shows which demo it
// concerns.
INSTANTIATE_TEST_SUITE_P(StillDemos, DemoStartupProcess,
                         testing::Values(StartupCase{"birk", "Pulse Code Modulation (PCM) - Demo"},
                                         StartupCase{"tjeld", "Differential Pulse Code Modulation (DPCM) - Demo"},
                                         StartupCase{"halvmora", "Subsampling - Demo"},
                                         StartupCase{"ravnes", "DCT Coding - Demo"},
                                         StartupCase{"jpeg", "JPEG - Demo"},
                                         StartupCase{"subband", "Subband Coding - Demo"},
                                         StartupCase{"lomvisal", "Vector Quantization - Demo"}),
                         [](const auto& info) { return std::string(info.param.program); });

}  // namespace
