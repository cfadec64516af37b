/*
 * Reads and writes the small key-and-directory files through real files in temporary directories,
 * and checks both the outcome and what is left in the DirConfig or on disk. Reading fills in a
 * configuration the caller already holds, so the tests put recognisable values in it first and
 * look for them afterwards. The key set passed along decides which keys are looked for and which
 * fields they fill. Writing is checked against the exact text, by reading the result back, and by
 * making it fail in a child process without root's rights.
 */
#include "dir_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "test_support.h"

namespace {

// One file text and what reading it must give: correct is the expected success, and the three
// directories are the expected fields, where "old/" means the field was not touched. A failed read
// may still have changed some fields, as the case with a missing key shows.
struct ReadCase {
    const char* name;
    std::string text;
    bool correct;
    std::string exec_dir;
    std::string data_dir;
    std::string temp_dir;
};

// Every case starts from a configuration that already holds "old/" values, so
// that "left as it was" shows.
TEST(DirConfig, ReadsKeysAsTheFileSaysThem) {
    // Supplies the other two keys, so that in the cases using it success depends on the DATADIR
    // line alone.
    const std::string rest = "EXECDIR /e/\nTEMPDIR /t/\n";
    // The semicolon and 98 letters make 99 characters, so TEMPDIR starts the next piece and is
    // recognised as a key although no line end precedes it. In the long value's case "DATADIR /"
    // takes 9 of the 99 characters, which leaves room for 90 of the 120 nines; the remaining 30
    // begin a piece that matches no key.
    const std::string long_comment = ";" + std::string(98, 'x');  // one whole piece
    const ReadCase cases[] = {
        {"as written by Set Up", dir_config_text(launcher_title, ConfigKeys::launcher, {"/e", "/d/", "/t"}), true,
         "/e/", "/d/", "/t/"},
        {"equals sign joins the value", "DATADIR=C:\\IMG\\\n" + rest, true, "/e/", "=C:\\IMG\\", "/t/"},
        {"trailing junk is dropped", "DATADIR C:\\IMG\\ junk\n" + rest, true, "/e/", "C:\\IMG\\", "/t/"},
        {"lower-case key is ignored", "datadir /d/\n" + rest, false, "/e/", "old/", "/t/"},
        {"leading space is ignored", " DATADIR /d/\n" + rest, false, "/e/", "old/", "/t/"},
        {"a longer name is ignored", "DATADIR2 /d/\nDATADIR_X /d/\n" + rest, false, "/e/", "old/", "/t/"},
        {"missing key keeps the values read", "EXECDIR /e/\nDATADIR /d/\n", false, "/e/", "/d/", "old/"},
        {"key without value counts", "EXECDIR   \nDATADIR /d/\nTEMPDIR /t/\n", true, "old/", "/d/", "/t/"},
        {"tab separates", "EXECDIR\t/e/\nDATADIR /d/\nTEMPDIR /t/\n", true, "/e/", "/d/", "/t/"},
        {"later key wins", "DATADIR /first/\nDATADIR /second/\n" + rest, true, "/e/", "/second/", "/t/"},
        {"CR LF and LF alike", "EXECDIR /e/\r\nDATADIR /d/\nTEMPDIR /t/\r\n", true, "/e/", "/d/", "/t/"},
        {"no line end at the end", "EXECDIR /e/\nDATADIR /d/\nTEMPDIR /t/", true, "/e/", "/d/", "/t/"},
        {"a long line is read in pieces of 99", long_comment + "TEMPDIR /t/\nEXECDIR /e/\nDATADIR /d/\n", true,
         "/e/", "/d/", "/t/"},
        {"a long value is cut at its piece", "DATADIR /" + std::string(120, '9') + "\n" + rest, true, "/e/",
         "/" + std::string(90, '9'), "/t/"},
        {"empty file", "", false, "old/", "old/", "old/"},
    };
    for (const ReadCase& c : cases) {
        TempDir dir;
        write_text(dir.file("c.INI"), c.text);
        // Built anew for each case, so that no value read in one case can pass for a result of the
        // next.
        DirConfig config{"old/", "old/", "old/", "", ""};
        EXPECT_EQ(read_dir_config(dir.file("c.INI"), ConfigKeys::launcher, config).ok(), c.correct) << c.name;
        EXPECT_EQ(config.exec_dir, c.exec_dir) << c.name;
        EXPECT_EQ(config.data_dir, c.data_dir) << c.name;
        EXPECT_EQ(config.temp_dir, c.temp_dir) << c.name;
    }
}

TEST(DirConfig, MissingFileLeavesTheConfigurationUnchanged) {
    DirConfig config{"a/", "b/", "c/", "", ""};
    const auto read = read_dir_config("/nonexistent/dir/x.INI", ConfigKeys::launcher, config);
    ASSERT_FALSE(read);
    // The failure carries the path as its title and the system's reason apart from it, so the
    // reason does not repeat the path.
    EXPECT_EQ(read.failure().title(), "/nonexistent/dir/x.INI");
    EXPECT_EQ(read.error(), "No such file or directory");
    EXPECT_EQ(config.exec_dir, "a/");
}

// Read as a file, a FIFO would block the program before its first window.
TEST(DirConfig, WhatIsNotARegularFileIsRefusedAtOnce) {
    TempDir dir;
    const std::string fifo = dir.file("x.INI");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    DirConfig config{"a/", "b/", "c/", "", ""};
    // The list's element type is deduced from the first pair, which is why only that one spells it
    // out.
    for (const auto& [path, why] : {std::pair<std::string, std::string>{fifo, "it is a FIFO"},
                                    {"/dev/zero", "it is a device"},
                                    {dir.path(), "it is a directory"}}) {
        const auto read = read_dir_config(path, ConfigKeys::launcher, config);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), why);
    }
    // The same configuration went through all three refusals, so this one check covers them
    // together.
    EXPECT_EQ(config.exec_dir, "a/");
}

TEST(DirConfig, AnIncompleteFileNamesTheKeysItLacks) {
    TempDir dir;
    write_text(dir.file("c.INI"), "DATADIR /d/\n");
    DirConfig config;
    // Only the absent keys are named; DATADIR was found and is left out.
    EXPECT_EQ(read_dir_config(dir.file("c.INI"), ConfigKeys::launcher, config).error(),
              "it does not give EXECDIR, TEMPDIR");
}

TEST(DirConfig, MotionKeySetReadsItsOwnKeys) {
    TempDir dir;
    write_text(dir.file("m.INI"), "EXECDIR /e/\nSEQUDIR /s/\nMOVEDIR /m/\nTEMPDIR /t/\n");
    DirConfig config;
    EXPECT_TRUE(read_dir_config(dir.file("m.INI"), ConfigKeys::motion, config));
    EXPECT_EQ(config.sequ_dir, "/s/");
    EXPECT_EQ(config.move_dir, "/m/");
    EXPECT_EQ(config.temp_dir, "/t/");
    // EXECDIR stands in the file but is not a key of the motion set, so it is passed over without
    // making the read fail.
    EXPECT_EQ(config.exec_dir, "");
}

TEST(DirConfig, WriterProducesTheSevenLines) {
    TempDir dir;
    // The three directories show the three treatments of an ending: "/demo" gains a slash,
    // "/demo/" keeps its one, and an empty directory becomes "./".
    ASSERT_TRUE(write_dir_config(dir.file("w.INI"), motion_title, ConfigKeys::motion, {"/demo", "/demo/", ""}));
    EXPECT_EQ(read_text(dir.file("w.INI")),
              "\r\n"
              ";  Initialization file for \"Motion Estimation Demo\" program.\r\n"
              ";  Do *not* edit by hand - use `Set Up' option.\r\n"
              "\r\n"
              "SEQUDIR /demo/\r\n"
              "MOVEDIR /demo/\r\n"
              "TEMPDIR ./\r\n");
}

TEST(DirConfig, WriterRoundTripsThroughTheReader) {
    TempDir dir;
    const std::string path = dir.file("Vork_Start.INI");
    write_text(path, "old contents");
    ASSERT_TRUE(write_dir_config(path, launcher_title, ConfigKeys::launcher, {"/opt/x", "/data/", "/tmp/y"}));
    DirConfig config;
    ASSERT_TRUE(read_dir_config(path, ConfigKeys::launcher, config));
    EXPECT_EQ(config.exec_dir, "/opt/x/");
    EXPECT_EQ(config.data_dir, "/data/");
    EXPECT_EQ(config.temp_dir, "/tmp/y/");
    // The directory must hold one entry, the file itself, after the old contents were replaced.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary left behind";
}

// Root writes anywhere, so the writer runs in a child that has given up root.
bool write_as_unprivileged(const std::string& path) {
    // The child reports through its exit status: 0 for written, 1 for a failed write, 3 when it
    // could not give up root. It leaves by _exit so that it does not run the test program's own
    // exit handlers.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, because setgid would be refused once the user is no longer root.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        ::_exit(write_dir_config(path, launcher_title, ConfigKeys::launcher, {"/a", "/b", "/c"}) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Kept apart from an ordinary false, which the caller would take for the failure it expects
    // from the writer.
    if (WEXITSTATUS(status) == 3) throw std::runtime_error("cannot drop privileges");
    return WEXITSTATUS(status) == 0;
}

TEST(DirConfig, WriterFailureLeavesTheOldFileIntact) {
    TempDir dir;
    const std::string sub = dir.file("locked");
    ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
    const std::string path = sub + "/Vork_Start.INI";
    write_text(path, "EXECDIR /old/\n");
    // The child's user must be able to pass through the outer directory; otherwise the write would
    // fail there and the locked directory would never be tried.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    // Without write permission on the directory, no file can be created in it or renamed over the
    // old one.
    ASSERT_EQ(::chmod(sub.c_str(), 0555), 0);
    bool written = true;
    try {
        written = write_as_unprivileged(path);
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "cannot drop privileges here";
    }
    ::chmod(sub.c_str(), 0755);
    EXPECT_FALSE(written);
    EXPECT_EQ(read_text(path), "EXECDIR /old/\n");
    // A directory that does not exist must also come back as a failed result.
    EXPECT_FALSE(write_dir_config(dir.file("no/such/dir/x.INI"), launcher_title, ConfigKeys::launcher, {"", "", ""}));
}

TEST(DirConfig, ConfigPathReplacesTheFileNameExtension) {
    struct Case {
        const char* executable;
        const char* config;
    };
    // Only a dot in the last part of the path starts an extension: "/opt/demo.d/Vork_Start" has
    // its dot in a directory name, so .INI is appended, while "/a/b.c/prog.bin" loses .bin and
    // keeps "b.c".
    const Case cases[] = {
        {"/opt/demo/Vork_Start", "/opt/demo/Vork_Start.INI"},
        {"/opt/demo.d/Vork_Start", "/opt/demo.d/Vork_Start.INI"},
        {"C:/DEMO/PROG.EXE", "C:/DEMO/PROG.INI"},
        {"/a/b.c/prog.bin", "/a/b.c/prog.INI"},
        {"prog", "prog.INI"},
    };
    for (const Case& c : cases) EXPECT_EQ(config_path_for(c.executable), c.config) << c.executable;
}

}  // namespace
