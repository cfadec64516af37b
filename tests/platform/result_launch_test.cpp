// Result names, viewer command lines and viewer starts.
#include "result_launch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "demo_files.h"
#include "gui_support.h"
#include "result_viewer.h"
#include "test_support.h"

namespace {

// The program's directory carries its own trailing slash and the viewer's name follows it
// directly. The caption goes in unquoted, then the window position, and the picture's path comes
// last.
TEST(ResultLaunch, TheCommandLineOfTheFirstStart) {
    StartRecorder starts;
    ResultViewers viewers("/opt/demo/");
    viewers.start(nullptr, "Camman;~~QUANT:~[3]", "/tmp/demo/Pavex_AA.AAA");
    ASSERT_EQ(starts.lines.size(), 1u);
    EXPECT_EQ(starts.lines[0], "/opt/demo/Tov_View -caption Camman;~~QUANT:~[3] -xy 380 10 /tmp/demo/Pavex_AA.AAA");
}

// Four positions repeat: x alternates between 380 and 590 with each start, y moves from 10 to 240
// after two, and the fifth start is back at 380 10.
TEST(ResultLaunch, PositionsCycleAlsoAfterAFailedStart) {
    StartRecorder starts;
    ModalRecorder modals;
    ResultViewers viewers("/opt/demo/");
    const char* expected[] = {"380 10", "590 10", "380 240", "590 240", "380 10"};
    for (int run = 0; run < 5; ++run) {
        // The second run alone fails. The third is still expected at 380 240, so a failed start
        // uses up its position.
        starts.succeed = run != 1;
        viewers.start(nullptr, "c", "p");
        // The space after the position keeps "380 10" from also matching a longer number such as
        // "380 100".
        EXPECT_NE(starts.lines.back().find(std::string(" -xy ") + expected[run] + " "), std::string::npos)
            << starts.lines.back();
    }
    // One box for five runs: the starts that succeed show none, and the failed one puts its whole
    // command line in the title.
    ASSERT_EQ(modals.shown.size(), 1u);
    EXPECT_EQ(modals.shown[0].title, "/opt/demo/Tov_View -caption c -xy 590 10 p");
    EXPECT_EQ(modals.shown[0].message, "I could not execute the command above!");
}

// The full line would be 205 characters: 152 of directory, 8 of program name, 28 for the options
// with their spaces, and 17 of path. The box's title holds 199 of them.
TEST(ResultLaunch, ACommandLineOver199CharactersIsNotStarted) {
    StartRecorder starts;
    ModalRecorder modals;
    ResultViewers viewers("/" + std::string(150, 'd') + "/");
    viewers.start(nullptr, "Camman", "/tmp/Pavex_AA.AAA");
    EXPECT_TRUE(starts.lines.empty());
    ASSERT_EQ(modals.shown.size(), 1u);
    EXPECT_EQ(modals.shown[0].title.size(), 199u);
    EXPECT_EQ(modals.shown[0].message, "I could not execute the command above!");
    // The refused line still counts as a start, though the recorder received nothing.
    EXPECT_EQ(viewers.starts(), 1);
}

// Each call leaves a file behind, which is why the second call gets the next name. Once the first
// file is removed its name is given again, so the lowest free name wins over a running count.
TEST(ResultLaunch, ResultNamesAreReservedInOrder) {
    TempDir dir;
    const std::string prefix = dir.path() + "/";
    EXPECT_EQ(make_result_path(prefix).value(), prefix + "Pavex_AA.AAA");
    EXPECT_EQ(make_result_path(prefix).value(), prefix + "Pavex_AA.AAB");
    ::unlink((prefix + "Pavex_AA.AAA").c_str());
    EXPECT_EQ(make_result_path(prefix).value(), prefix + "Pavex_AA.AAA");
    // The index is written in base 26 with the last letter changing fastest: 25 is Z, and 26
    // carries into the letter before it.
    EXPECT_EQ(result_name_letters(25), "AA.AAZ");
    EXPECT_EQ(result_name_letters(26), "AA.ABA");
    EXPECT_EQ(result_name_letters(result_name_count - 1), "ZZ.ZZZ");
}

TEST(ResultLaunch, AReservedNameIsAPrivateNewFile) {
    TempDir dir;
    auto path = make_result_path(dir.path() + "/");
    ASSERT_TRUE(path);
    struct stat info {};
    // lstat reports on the name itself, so a symbolic link here would fail the regular file check
    // instead of passing as its target.
    ASSERT_EQ(::lstat(path->c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(ResultLaunch, APlantedLinkIsNeitherFollowedNorOverwritten) {
    TempDir dir;
    write_text(dir.file("target"), "precious");
    ASSERT_EQ(::symlink(dir.file("target").c_str(), dir.file("Pavex_AA.AAA").c_str()), 0);
    // A link occupies its name like a file does, so the search moves on to the next one.
    EXPECT_EQ(make_result_path(dir.path() + "/").value(), dir.file("Pavex_AA.AAB"));
    EXPECT_EQ(read_text(dir.file("target")), "precious");
    char link[256] = {};
    // readlink gives a positive length only while the name is still a symbolic link.
    EXPECT_GT(::readlink(dir.file("Pavex_AA.AAA").c_str(), link, sizeof link), 0);
}

TEST(ResultLaunch, AFullOrMissingDirectoryGivesNone) {
    TempDir dir;
    // With a limit of 3 these calls use up AA.AAA to AA.AAC, so the fourth has nothing left.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(make_result_path(dir.path() + "/", 3));
    const auto full = make_result_path(dir.path() + "/", 3);
    ASSERT_FALSE(full);
    EXPECT_EQ(full.failure().title(), dir.file("Pavex_AA.AAC")) << "the last name tried";
    EXPECT_EQ(full.error(), "every result name is taken");
    // A missing directory reports the system's own error text, not that the names are taken.
    const auto missing = make_result_path(dir.path() + "/no/such/dir/");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "No such file or directory");
}

TEST(ResultLaunch, HandedOverNames) {
    for (const char* name : {"Pavex_AA.AAA", "Pavex_ZQ.XYZ"}) EXPECT_TRUE(is_result_name(name)) << name;
    for (const char* name : {"Pavex_aa.AAA", "Pavex_AA.AA", "Pavex_AAAAAA", "camm200.TOV", "XPavex_AA.AAA", "",
                             "Pavex_AA.AAA.jpg"})
        EXPECT_FALSE(is_result_name(name)) << name;
}

// The JPEG demo's kept file: a result name and ".jpg", reserved the same way,
// its names counted apart from the results'.
TEST(ResultLaunch, KeptFilesAreResultNamesWithTheirSuffix) {
    TempDir dir;
    const std::string prefix = dir.path() + "/";
    EXPECT_EQ(make_result_path(prefix).value(), prefix + "Pavex_AA.AAA");
    EXPECT_EQ(make_result_path(prefix, result_name_count, kept_file_suffix).value(), prefix + "Pavex_AA.AAA.jpg");
    EXPECT_EQ(make_result_path(prefix, result_name_count, kept_file_suffix).value(), prefix + "Pavex_AA.AAB.jpg");
    // Two kept files were made in between, yet the second result is AA.AAB.
    EXPECT_EQ(make_result_path(prefix).value(), prefix + "Pavex_AA.AAB");
    for (const char* name : {"Pavex_AA.AAA.jpg", "Pavex_ZQ.XYZ.jpg"}) EXPECT_TRUE(is_kept_file_name(name)) << name;
    for (const char* name : {"Pavex_AA.AAA", "Pavex_AA.AA.jpg", "Pavex_AA.AAA.jpeg", "photo.jpg", ".jpg", "",
                             "Pavex_aa.AAA.jpg", "Pavex_AA.AAA.jpg.jpg"})
        EXPECT_FALSE(is_kept_file_name(name)) << name;
}

TEST(ResultLaunch, AKeptFileHoldsItsBytesUnderTheNextKeptName) {
    TempDir dir;
    const DirConfig config{"/opt/demo/", "/data/", dir.path() + "/", "", ""};
    const std::vector<std::uint8_t> bytes = noise_bytes(5000, 7);
    const auto first = write_kept_file(config, bytes);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first.value(), dir.file("Pavex_AA.AAA.jpg"));
    EXPECT_EQ(read_bytes(first.value()), bytes);
    // Empty contents still make a file and take the next name.
    EXPECT_EQ(write_kept_file(config, {}).value(), dir.file("Pavex_AA.AAB.jpg"));
    const auto missing = write_kept_file({"/opt/demo/", "/data/", dir.file("no/such/"), "", ""}, bytes);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.failure().title(), dir.file("no/such/Pavex_AA.AAA.jpg"));
    EXPECT_EQ(missing.error(), "Can't open output file.");
}

TEST(ResultLaunch, CaptionsStayWithin99Characters) {
    std::string caption = "Camman";
    append_caption(caption, ";~~QUANT:~[3]");
    EXPECT_EQ(caption, "Camman;~~QUANT:~[3]");
    append_caption(caption, std::string(200, 'x'));
    // The caption had 19 characters, so 80 of the 200 fit and the rest are dropped.
    EXPECT_EQ(caption.size(), 99u);
}

}  // namespace
