// The launcher as a process.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "test_support.h"

namespace {

// The log is compared as a whole, so a second dialog or a message box before the close would fail
// the test even if the process still ended with zero.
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
    // The program is copied into an empty directory so that no Vork_Start.INI lies beside it; that
    // absence is what brings up Set Up.
    const std::string copy = dir.file("Vork_Start");
    write_bytes(copy, read_bytes(std::string(BIN_DIR) + "/Vork_Start"));
    ::chmod(copy.c_str(), 0755);
    const std::string log = dir.file("log");
    // The script sends command 2, Cancel, to SetupBox, and boxes=ok answers the error box that
    // follows, so the process can end without a user.
    auto result = run_process({copy}, {"QT_QPA_PLATFORM=offscreen",
                                       "VORK_AUTOMATION=log=" + log + ";boxes=ok;commands=SetupBox:2"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(read_text(log),
              "dialog SetupBox shown: Set Up Directories\n"
              "dialog ErrorBox shown\n"
              "box ErrorBox Error: | Initialization file is not correct!\n");
    // Cancel must not leave a configuration behind, or the next start would skip Set Up.
    EXPECT_FALSE(file_exists(dir.file("Vork_Start.INI")));
}

}  // namespace

namespace {

// An installed suite under a prefix: the launcher opens at once with every
// delivered demo, and a demo started from it finds the installed test images.
TEST(Installed, TheLauncherAndADemoFindTheirData) {
    TempDir dir;
    const std::string prefix = dir.file("prefix");
    auto installed = run_process({CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix", prefix});
    // Fatal on failure, because everything below runs from the installed prefix.
    ASSERT_EQ(installed.status, 0) << installed.err;
    for (const char* file : {"bin/Vork_Start", "bin/sterkavi", "bin/ravnes", "bin/jpeg", "bin/subband", "bin/lomvisal", "bin/tovtool", "bin/Vork_Start.INI", "bin/sterkavi.INI",
                             "share/vork-demo/data/camm200.TOV", "share/vork-demo/data/sequences/trevor.TOV",
                             "share/vork-demo/data/vectors/TB_8_8.TOV", "share/applications/vork-demo.desktop",
                             "share/icons/hicolor/scalable/apps/vork-demo.svg"})
        EXPECT_TRUE(file_exists(prefix + "/" + file)) << file;
    // The desktop entry has to carry the prefix given to this install command, as an absolute
    // path.
    EXPECT_NE(read_text(prefix + "/share/applications/vork-demo.desktop").find("Exec=" + prefix + "/bin/Vork_Start"),
              std::string::npos);

    // With start=log a program start is written to this file, so the launcher's choice can be read
    // back as a "start ... ok" line.
    const std::string log = dir.file("log");
    // PCM (launcher_ids::pcm, 501), then Run.
    auto launcher = run_process({prefix + "/bin/Vork_Start"},
                                {"QT_QPA_PLATFORM=offscreen", "VORK_AUTOMATION=log=" + log + ";start=log;commands=MainBox:501,1;close=MainBox"});
    EXPECT_EQ(launcher.status, 0) << launcher.err;
    EXPECT_NE(read_text(log).find("start " + prefix + "/bin/birk " + prefix + "/bin/Vork_Start.INI ok"),
              std::string::npos) << read_text(log);

    // Vector Quant (launcher_ids::vector_quantisation, 503), Subband Coding
    // (launcher_ids::subband_coding, 504), DCT Coding (launcher_ids::dct_coding,
    // 505) and JPEG (launcher_ids::jpeg, 506): enabled by the installed
    // lomvisal, subband, ravnes and jpeg.
    for (auto [technique, program] : {std::pair{"503", "lomvisal"}, std::pair{"504", "subband"},
                                      std::pair{"505", "ravnes"}, std::pair{"506", "jpeg"}}) {
        // Drops the previous launch's log, so the line searched for and the text printed on a
        // failure belong to this run.
        std::remove(log.c_str());
        launcher = run_process({prefix + "/bin/Vork_Start"},
                               {"QT_QPA_PLATFORM=offscreen", "VORK_AUTOMATION=log=" + log + ";start=log;commands=MainBox:" +
                                                                 technique + ",1;close=MainBox"});
        EXPECT_EQ(launcher.status, 0) << launcher.err;
        // The launcher hands the program its own configuration path as argument: 503 must give
        // "start <prefix>/bin/lomvisal <prefix>/bin/Vork_Start.INI ok".
        EXPECT_NE(read_text(log).find("start " + prefix + "/bin/" + program + " " + prefix + "/bin/Vork_Start.INI ok"),
                  std::string::npos) << read_text(log);
    }

    std::remove(log.c_str());
    // Starts the demo directly with the argument the launcher logged for it. Here the command list
    // is just 1, Run.
    auto demo = run_process({prefix + "/bin/birk", prefix + "/bin/Vork_Start.INI"},
                            {"QT_QPA_PLATFORM=offscreen", "VORK_AUTOMATION=log=" + log + ";boxes=ok;start=log;commands=MainBox:1;close=MainBox"});
    EXPECT_EQ(demo.status, 0) << demo.err;
    const std::string text = read_text(log);
    // The match stops at the fixed start of the temporary file's name, since the rest can differ
    // from run to run.
    EXPECT_NE(text.find("start " + prefix + "/bin/Tov_View -caption Camman -xy 380 10 /tmp/Pavex_"), std::string::npos)
        << text;
    // boxes=ok would answer an error box unseen, so the log is searched to prove that none
    // appeared.
    EXPECT_EQ(text.find("box "), std::string::npos) << text;
    // The result the logged viewer would have shown and deleted.
    const auto at = text.find("/tmp/Pavex_");
    // The literal serves for its length: 17 characters from the match cover the whole temporary
    // name. The guard is needed because the EXPECT above does not stop the test when nothing was
    // found.
    if (at != std::string::npos) std::remove(text.substr(at, std::string("/tmp/Pavex_AA.AAA").size()).c_str());
}

}  // namespace
