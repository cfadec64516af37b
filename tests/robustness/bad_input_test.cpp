// Hostile inputs for every program and every tovtool subcommand, run as
// processes: each ends with its own box or message and status, never a
// crash, a hang or an allocation the file cannot back, and leaves its input
// as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "bad_jpeg_files.h"
#include "dir_config.h"
#include "test_support.h"
#include "tov_file.h"

namespace {

std::string program(const char* name) { return std::string(BIN_DIR) + "/" + name; }

// The pixel count is given apart from the dimensions, so a header can promise more than the file
// holds. header_only(32767, 32767, 512) claims over a billion pixels and carries 512 bytes, while
// header_only(40000, 2, 80000) carries the full 40000 * 2 bytes, which leaves the column count as
// the one thing to refuse.
std::vector<std::uint8_t> header_only(int columns, int rows, std::size_t pixels) {
    return tov_bytes(columns, rows, std::vector<std::uint8_t>(pixels, 77));
}

// One row of the table that the viewer, demo and tovtool tests share. The three messages differ
// because the programs word a refusal differently; the tests look for each as a substring of the
// log or of the output, so a row may hold just the part that identifies the reason.
struct BadFile {
    const char* name;
    // Creates the file, directory, FIFO or link at exactly this path. The parent directory must
    // exist already and the path itself must still be free, since mkfifo, create_directory and
    // create_symlink do not replace a file that is there.
    std::function<void(const std::string& path)> make;
    const char* viewer_message;  // what the viewer's box says
    const char* demo_message;    // what a demo's box says
    const char* tool_message;    // a part of tovtool's message
    bool opens;                  // a TOV file at all: tovtool info reports it and ends with 0
};

std::vector<BadFile> make_bad_files() {
    std::vector<BadFile> files = {
        {"empty", [](const std::string& p) { write_bytes(p, {}); }, "it is shorter than the 512-byte TOV header",
         "Can't open input file.", "shorter than the 512-byte TOV header", false},
        {"511 bytes", [](const std::string& p) { write_bytes(p, std::vector<std::uint8_t>(511, 1)); },
         "it is shorter than the 512-byte TOV header", "Can't open input file.", "shorter than the 512-byte TOV header",
         false},
        {"32767 x 32767 on 1 KB", [](const std::string& p) { write_bytes(p, header_only(32767, 32767, 512)); },
         "but the file holds only 512 bytes of pixels", "Can't use input file: the header gives 32767 x 32767",
         "but the file holds only 512 bytes of pixels", true},
        {"40000 columns", [](const std::string& p) { write_bytes(p, header_only(40000, 2, 80000)); },
         "the header gives 40000 columns; an image has 1 to 32767", "Can't use input file: the header gives 40000",
         "the header gives 40000 columns", true},
        {"no columns", [](const std::string& p) { write_bytes(p, header_only(0, 20, 100)); },
         "the header gives 0 columns", "Can't use input file: the header gives 0 columns", "the header gives 0 columns", true},
        {"no rows", [](const std::string& p) { write_bytes(p, header_only(20, 0, 100)); }, "the header gives 0 rows",
         "Can't use input file: the header gives 0 rows", "the header gives 0 rows", true},
        {"a directory", [](const std::string& p) { std::filesystem::create_directory(p); }, "it is a directory",
         "Can't open input file.", "it is a directory", false},
        // Read as a file, either would block or never end.
        {"a FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }, "it is a FIFO", "Can't open input file.",
         "it is a FIFO", false},
        {"a link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "it is a device", "Can't open input file.", "it is a device", false},
        {"garbage claiming 65535 x 65535",
         [](const std::string& p) {
             auto bytes = noise_bytes(4096, 17);
             // These four bytes carry the two 16-bit dimensions. With both bytes of a pair at 0xFF
             // the value is 65535 in either byte order. The 4096 bytes are longer than the
             // 512-byte header, so the file gets past the length check and is refused for its
             // dimensions, which is why the row has opens set to true.
             bytes[41] = bytes[42] = bytes[43] = bytes[44] = 0xFF;
             write_bytes(p, bytes);
         },
         "the header gives 65535 columns", "Can't use input file: the header gives 65535", "the header gives 65535", true},
    };
    // Root reads every file, so the case only means something for others.
    if (::geteuid() != 0)
        files.push_back({"no read permission",
                         [](const std::string& p) {
                             // A consistent 4 x 4 image with its 16 pixels, so that the mode is
                             // the one reason to refuse it. The mode is taken away after the
                             // write, because a file without write permission could not be opened
                             // for writing.
                             write_bytes(p, header_only(4, 4, 16));
                             ::chmod(p.c_str(), 0);
                         },
                         "Permission denied", "Can't open input file.", "Permission denied", false});
    return files;
}

// The table is built on the first call and then shared by the tests in this process. The reference
// stays valid until the program exits, so callers can loop over it without copying the
// std::function objects.
const std::vector<BadFile>& bad_files() {
    static const std::vector<BadFile> files = make_bad_files();
    return files;
}

// Where a bad file lies, and what it held before the run.
struct Planted {
    // Must stay the first member: members are initialised in the order of declaration, and data
    // and temp below call dir.file(). It is also destroyed last.
    TempDir dir;
    // Both end in a slash because names are simply appended to them: data + "in.TOV" gives
    // ".../data/in.TOV". The same strings go into the configuration files as directories. Keeping
    // results in a directory apart from the input lets temp_empty() detect a leftover without
    // having to know its name.
    std::string data = dir.file("data") + "/", temp = dir.file("tmp") + "/";
    std::string path;
    std::vector<std::uint8_t> before;
    // The two directories have to exist before bad.make runs, since it creates its entry inside
    // data.
    Planted(const BadFile& bad, const std::string& name) {
        ::mkdir(dir.file("data").c_str(), 0755);
        ::mkdir(dir.file("tmp").c_str(), 0700);
        path = data + name;
        bad.make(path);
        // is_regular_file follows links, so the link to /dev/zero counts as a device here and is
        // not read; reading it would never end, and reading the FIFO would block. For those and
        // for the directory, before stays empty.
        if (std::filesystem::is_regular_file(path)) before = read_bytes(path);
    }
    void expect_unchanged() const {
        // symlink_status looks at the entry itself and not at a link's target. A directory, a FIFO
        // or a link has no bytes to compare, so it is enough that it still exists. A regular file
        // that was deleted also comes this way, as its type is then not_found, and fails the
        // exists check.
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path))) {
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path))) << "the input is gone";
            return;
        }
        // ASSERT_TRUE returns from the function on failure, so a missing file is not read below.
        // gtest allows this in functions returning void only.
        ASSERT_TRUE(file_exists(path)) << "the input is gone";
        EXPECT_EQ(read_bytes(path), before) << "the input changed";
    }
    bool temp_empty() const { return std::filesystem::is_empty(dir.file("tmp")); }
};

// Passed to the runs on bad input so that a program which hangs is killed and reported as a failed
// case, where otherwise the whole test program would wait for it.
constexpr ProcessLimits bounded{-1, 60000};

// A process that was killed shows up with a status of 128 or more, whether it crashed or ran out
// of time. That is checked apart from the exact status so that the failure text tells a crash or
// hang from a mere wrong exit code. Both are EXPECT checks, so the caller goes on to look at the
// log or output as well.
void expect_ended_normally(const ProcessResult& result, int status) {
    EXPECT_LT(result.status, 128) << "a crash or a hang (killed): " << result.err;
    EXPECT_EQ(result.status, status) << result.err;
}

TEST(BadInput, TheViewer) {
    for (const BadFile& bad : bad_files()) {
        // Three viewers on each row of the table: with its ten rows that makes 30 processes, or 33
        // when the tests do not run as root.
        for (const char* viewer : {"Tov_View", "Tov_View_B", "Tov_View_C"}) {
            SCOPED_TRACE(std::string(bad.name) + ", " + viewer);
            Planted planted(bad, "Pavex_AA.AAA");  // a result's name: the viewer would delete it if it took it
            const std::string log = planted.dir.file("log");
            // There is no display and nobody to click, so the offscreen platform of Qt and the
            // automation string stand in for both: boxes are answered with OK and what was shown
            // is written to the log. close=TovView matters if the viewer does open the file: its
            // window is then closed, and the case fails on the log check below instead of waiting
            // for the time limit.
            auto result = run_process({program(viewer), "-caption", "X", planted.path},
                                      {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + planted.dir.path(),
                                       "TMPDIR=" + planted.temp, "VORK_AUTOMATION=log=" + log + ";boxes=ok;close=TovView"},
                                      bounded);
            // The viewer ends with 0 even when it refuses a file, so the status says only that it
            // did not crash or hang. The refusal itself has to be read from the log.
            expect_ended_normally(result, 0);
            const std::string text = read_text(log);
            EXPECT_NE(text.find("box ErrorBox " + planted.path + " | "), std::string::npos) << text;
            EXPECT_NE(text.find(bad.viewer_message), std::string::npos) << text;
            // An error box alone is not enough: the image window must not have appeared either,
            // before or after it.
            EXPECT_EQ(text.find("window TovView shown"), std::string::npos) << text;
        }
    }
}

// The still demos read their image from DATADIR; a bad file in its place.
TEST(BadInput, TheStillDemos) {
    for (const BadFile& bad : bad_files()) {
        for (const char* demo : {"birk", "tjeld", "halvmora", "ravnes", "jpeg", "subband", "lomvisal"}) {
            SCOPED_TRACE(std::string(bad.name) + ", " + demo);
            Planted planted(bad, "camm200.TOV");
            const std::string config = planted.dir.file("demo.INI"), log = planted.dir.file("log");
            // The directories are given in the order of the launcher's keys: programs, data,
            // results. The data directory is the planted one, so the demo finds the bad file under
            // the name camm200.TOV. This is an ASSERT because without a readable configuration the
            // demo would stop at that, and the bad image would never be reached.
            ASSERT_TRUE(write_dir_config(config, launcher_title, ConfigKeys::launcher,
                                         {std::string(BIN_DIR) + "/", planted.data, planted.temp}));
            auto result = run_process(
                {program(demo), config},
                {"QT_QPA_PLATFORM=offscreen", "VORK_AUTOMATION=log=" + log + ";boxes=ok;start=log;commands=MainBox:1;close=MainBox"},
                bounded);
            expect_ended_normally(result, 0);
            const std::string text = read_text(log);
            EXPECT_NE(text.find(bad.demo_message), std::string::npos) << text;
            // start=log has program starts recorded in the log, so the absence of "start " shows
            // that the demo stopped at the bad image and did not go on to launch another program
            // with it.
            EXPECT_EQ(text.find("start "), std::string::npos) << text;
            EXPECT_TRUE(planted.temp_empty()) << "no result for a bad input";
            planted.expect_unchanged();
        }
    }
}

// The motion demo's sequence: a copy of the program beside its own
// configuration, pointing at a directory with the bad file as trevor.TOV.
TEST(BadInput, TheMotionDemo) {
    for (const BadFile& bad : bad_files()) {
        SCOPED_TRACE(bad.name);
        Planted planted(bad, "trevor.TOV");
        const std::string copy = planted.dir.file("sterkavi"), log = planted.dir.file("log");
        std::filesystem::copy_file(program("sterkavi"), copy);
        ::chmod(copy.c_str(), 0755);
        // The file takes the name of the copied program with .INI added. The vector directory is
        // the real one, so the sequence is the one bad input in this run.
        ASSERT_TRUE(write_dir_config(planted.dir.file("sterkavi.INI"), motion_title, ConfigKeys::motion,
                                     {planted.data, std::string(DATA_DIR) + "/vectors/", planted.temp}));
        auto result = run_process(
            {copy}, {"QT_QPA_PLATFORM=offscreen", "VORK_AUTOMATION=log=" + log + ";boxes=ok;commands=MainBox:1;close=MainBox"},
            bounded);
        expect_ended_normally(result, 0);
        const std::string text = read_text(log);
        EXPECT_NE(text.find(bad.demo_message), std::string::npos) << text;
        EXPECT_EQ(text.find("window Movies shown"), std::string::npos) << text;
        planted.expect_unchanged();
    }
}

// Configuration files nobody wrote with Set Up.
TEST(BadInput, ConfigurationFiles) {
    // Each entry pairs a name for the trace with a function that creates the configuration at a
    // given path. The first puts 10000 characters before a line that looks valid, so a reader that
    // splits the long line wrongly would still meet an EXECDIR entry after it.
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> configs = {
        {"a 10 000-character line", [](const std::string& p) { write_text(p, std::string(10000, 'E') + "\nEXECDIR /x/\n"); }},
        {"binary garbage", [](const std::string& p) { write_bytes(p, noise_bytes(3000, 5)); }},
        {"empty", [](const std::string& p) { write_text(p, ""); }},
        {"a directory", [](const std::string& p) { std::filesystem::create_directory(p); }},
    };
    for (const auto& [name, make] : configs) {
        SCOPED_TRACE(name);
        TempDir dir;
        // A still demo names its file; the launcher and the motion demo read theirs beside them.
        make(dir.file("demo.INI"));
        const std::string log = dir.file("log");
        // The same environment serves both groups below. SetupBox:2 answers the set-up dialog,
        // which the launcher and the motion demo open when their configuration is unusable and
        // which would otherwise wait for a user.
        const std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen",
                                                      "VORK_AUTOMATION=log=" + log + ";boxes=ok;commands=SetupBox:2"};
        for (const char* demo : {"birk", "tjeld", "halvmora", "ravnes", "jpeg", "subband", "lomvisal"}) {
            auto result = run_process({program(demo), dir.file("demo.INI")}, environment, bounded);
            // Status 1 here, against 0 for a bad image: without a configuration the program cannot
            // start its work at all.
            expect_ended_normally(result, 1);
            EXPECT_NE(read_text(log).find("Initialization file is not correct!"), std::string::npos) << demo;
            // The log path is reused by the next run. Without the removal, a program that wrote no
            // log could pass on the text its predecessor left.
            std::remove(log.c_str());
        }
        for (const char* own : {"Vork_Start", "sterkavi"}) {
            const std::string copy = dir.file(own);
            std::filesystem::copy_file(program(own), copy, std::filesystem::copy_options::overwrite_existing);
            ::chmod(copy.c_str(), 0755);
            // remove_all accepts a file, a directory or nothing at the path, so make finds it free
            // whichever kind of entry it creates.
            std::filesystem::remove_all(dir.file(std::string(own) + ".INI"));
            make(dir.file(std::string(own) + ".INI"));
            auto result = run_process({copy}, environment, bounded);
            expect_ended_normally(result, 1);
            const std::string text = read_text(log);
            // These two programs offer Set Up where the still demos just report the file. Leaving
            // the dialog with command 2 has to end the program with status 1 and without the main
            // box.
            EXPECT_NE(text.find("dialog SetupBox shown"), std::string::npos) << own << ": " << text;
            EXPECT_EQ(text.find("dialog MainBox shown"), std::string::npos) << own << ": " << text;
            std::remove(log.c_str());
        }
    }
}

// Every subcommand that reads a TOV file: exit status 1, a message naming
// the file, no output left behind.
TEST(BadInput, EveryTovtoolSubcommand) {
    // A good vector file, so that in the motion command the sequence is the only bad input.
    const std::string vectors = std::string(DATA_DIR) + "/vectors/TB_8_8.TOV";
    // Templates, filled in for each run: IN stands for the bad file and words beginning with OUT
    // for results. The other options and files are meant to be valid, so that the refusal comes
    // from IN. In the vq line with --train the bad file is the training image and the picture to
    // code is good, which covers the second way a file is read there.
    const std::vector<std::vector<std::string>> commands = {
        {"info", "IN"},
        {"export", "IN", "OUT.png"},
        {"pcm", "--bits", "3", "IN", "OUT"},
        {"dpcm", "--bits", "3", "--model", "3", "--table", "camm200", "IN", "OUT", "OUT2"},
        {"subsample", "--factor", "4", "IN", "OUT"},
        {"dct", "--block", "4", "--keep", "10", "--step", "8", "IN", "OUT", "OUT2", "OUT3"},
        {"jpeg", "--quality", "30", "--optimise", "IN", "OUT.jpg", "OUT2", "OUT3"},
        {"jpeg", "IN", "OUT.jpg"},
        {"subband", "--filter", "97", "--levels", "3", "--step", "8", "--zero", "1", "IN", "OUT", "OUT2", "OUT3"},
        {"subband", "--filter", "53", "--levels", "5", "--step", "1", "IN", "OUT"},
        {"vq", "--block", "4", "--bits", "3", "IN", "OUT", "OUT2", "OUT3"},
        {"vq", "--block", "2", "--bits", "2", "--train", "IN", std::string(DATA_DIR) + "/camm200.TOV", "OUT", "OUT2"},
        {"spectrum", "IN", "OUT"},
        {"stats", "IN"},
        {"compare", "IN", std::string(DATA_DIR) + "/camm200.TOV"},
        {"rd", "--technique", "pcm", "IN", "-o", "OUT.svg"},
        {"rd", "--technique", "subband", "IN", "-o", "OUT.svg"},
        {"rd", "--technique", "vq", "--images", DATA_DIR, "IN", "-o", "OUT.svg"},
        {"vectors", "--method", "n-step", "--range", "3", "--block", "16", "IN", "OUT"},
        {"motion", "--vectors", vectors, "--block", "8", "--frames", "3", "IN", "OUT", "OUT2", "OUT3"},
    };
    // Twenty commands on each row of the table, so 200 processes as root and 220 otherwise. A new
    // Planted for each run keeps one command's leftovers from being blamed on the next.
    for (const BadFile& bad : bad_files()) {
        for (const auto& command : commands) {
            SCOPED_TRACE(std::string(bad.name) + ", " + command[0]);
            Planted planted(bad, "in.TOV");
            std::vector<std::string> argv = {program("tovtool")};
            // rfind with position 0 is a prefix test, so "OUT2" becomes ".../tmp/OUT2" and
            // "OUT.svg" becomes ".../tmp/OUT.svg". The part after OUT is kept, which gives several
            // results of one command different names and leaves the extension in place. A new
            // option or value in the table must not begin with OUT, or it would be turned into a
            // path.
            for (const std::string& word : command)
                argv.push_back(word == "IN" ? planted.path : word.rfind("OUT", 0) == 0 ? planted.temp + word : word);
            auto result = run_process(argv, {}, bounded);
            // info reports on what it could open, on standard output.
            const bool report = command[0] == "info" && bad.opens;
            // For the "no rows" file, info prints its report on standard output and ends with 0,
            // while pcm fails with 1 and a message on standard error. For the "empty" file there
            // is no header to report, so info fails like the others.
            expect_ended_normally(result, report ? 0 : 1);
            const std::string& said = report ? result.out : result.err;
            // Path and reason are searched for separately, so the words between them may differ
            // from one subcommand to another.
            EXPECT_NE(said.find(planted.path), std::string::npos) << said;
            EXPECT_NE(said.find(bad.tool_message), std::string::npos) << said;
            EXPECT_TRUE(planted.temp_empty()) << "an output was left behind";
            planted.expect_unchanged();
        }
    }
}

// Every damaged or unsupported JPEG file of the decoder's table, given to
// tovtool jpeg --decode: the decoder's message after the path, status 1, no
// output left behind and the input as it was. The good file they are made
// from decodes.
TEST(BadInput, TovtoolJpegDecodeOfEveryBadJpeg) {
    TempDir dir;
    ::mkdir(dir.file("out").c_str(), 0755);
    // The result goes to a directory of its own, because in.jpg lies in dir and would spoil the
    // test for emptiness.
    const std::string path = dir.file("in.jpg"), output = dir.file("out/r.TOV");
    for (const BadJpeg& bad : bad_jpeg_files()) {
        SCOPED_TRACE(bad.name);
        write_bytes(path, bad.bytes);
        auto result = run_process({program("tovtool"), "jpeg", "--decode", path, output}, {}, bounded);
        expect_ended_normally(result, 1);
        // A match at position 0 means that the message begins with the subcommand and the path;
        // text printed ahead of it would fail the check.
        EXPECT_EQ(result.err.rfind("tovtool jpeg: " + path + ": ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(bad.message), std::string::npos) << result.err;
        EXPECT_TRUE(std::filesystem::is_empty(dir.file("out"))) << "an output was left behind";
        EXPECT_EQ(read_bytes(path), bad.bytes) << "the input changed";
    }
    // The counterpart to the loop: with the same command line and paths a good file must succeed,
    // so the failures above come from the damage and not from the way the program is called.
    write_bytes(path, good_jpeg_file());
    auto good = run_process({program("tovtool"), "jpeg", "--decode", path, output}, {}, bounded);
    expect_ended_normally(good, 0);
    // The picture is 16 x 8 with one byte a pixel, so 128 bytes follow the 512-byte header: 640 in
    // all.
    EXPECT_EQ(read_bytes(output).size(), tov_header_size + 16u * 8u);
}

// What is not a JPEG file at all, or larger than any needs to be, is refused
// before a byte of it is read: at once, with what it is, and nothing left
// behind. /dev/zero was read until memory ran out.
TEST(BadInput, TovtoolJpegDecodeReadsOnlyARegularFileOfASaneSize) {
    TempDir dir;
    ::mkdir(dir.file("out").c_str(), 0755);
    const std::string output = dir.file("out/r.TOV");
    const std::string fifo = dir.file("fifo.jpg"), zero = dir.file("zero.jpg"), huge = dir.file("huge.jpg");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", zero);
    write_bytes(huge, good_jpeg_file());
    // One byte over the limit: 2^30 + 1 = 1073741825, the number the message below must show. The
    // file begins as a good JPEG, so its size is the only thing to object to.
    std::filesystem::resize_file(huge, (std::uintmax_t(1) << 30) + 1);  // sparse: nothing is written
    const std::pair<std::string, std::string> cases[] = {
        {fifo, ": it is a FIFO"},
        {zero, ": it is a device"},
        {"/dev/zero", ": it is a device"},
        {dir.file("out"), ": it is a directory"},
        {huge, ": it is larger than 1 GiB (1073741825 bytes)"},
        {dir.file("none.jpg"), ": cannot open it: No such file or directory"},
    };
    // The FIFO has no writer, so a plain blocking open for reading would wait there until the time
    // limit killed the process.
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        auto result = run_process({program("tovtool"), "jpeg", "--decode", path, output}, {}, bounded);
        expect_ended_normally(result, 1);
        // The reason must follow the path directly, and both must stand at the start of standard
        // error.
        EXPECT_EQ(result.err.rfind("tovtool jpeg: " + path + message, 0), 0u) << result.err;
        EXPECT_TRUE(std::filesystem::is_empty(dir.file("out"))) << "an output was left behind";
    }
}

// Root reads every file; the programs run as nobody, where setpriv can make
// them so, to show that a file they may not read is told in the system's words.
TEST(BadInput, AnUnreadableFileGivesTheSystemsReason) {
    // As root, a trial run of "true" finds out whether setpriv exists and may change the user
    // here. For an ordinary user the && stops before the trial, and the test runs under that
    // user's own id.
    if (::geteuid() == 0 && run_process({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "true"}).status != 0)
        GTEST_SKIP() << "no way to give up root here";
    // The directory is opened to everyone because user 65534 has to pass through it to reach the
    // files, and must be able to create r.TOV in it. The refusal then comes from the files' own
    // mode, and a missing output is not merely the result of a closed directory.
    TempDir dir;
    ::chmod(dir.path().c_str(), 0777);
    const std::string jpeg = dir.file("locked.jpg"), tov = dir.file("locked.TOV"), output = dir.file("r.TOV");
    write_bytes(jpeg, good_jpeg_file());
    write_bytes(tov, header_only(4, 4, 16));
    ::chmod(jpeg.c_str(), 0);
    ::chmod(tov.c_str(), 0);
    // Stays empty for an ordinary user, so the commands below then run without a prefix.
    std::vector<std::string> as_nobody;
    if (::geteuid() == 0) as_nobody = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    const std::vector<std::vector<std::string>> commands = {
        {program("tovtool"), "jpeg", "--decode", jpeg, output},
        {program("tovtool"), "info", tov},
        {program("tovtool"), "pcm", "--bits", "3", tov, output},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[1]);
        std::vector<std::string> argv = as_nobody;
        // setpriv replaces itself with the command that follows its options, so the status and
        // messages collected are those of tovtool.
        argv.insert(argv.end(), command.begin(), command.end());
        auto result = run_process(argv, {}, bounded);
        expect_ended_normally(result, 1);
        // info takes the input as its last word, the other two have the output after it. So the
        // info command of 3 words gives index 2, the decode command of 5 gives index 3 and the pcm
        // command of 6 gives index 4.
        const std::string& input = command[command.size() - (command[1] == "info" ? 1 : 2)];
        EXPECT_NE(result.err.find(input + ": "), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("Permission denied"), std::string::npos) << result.err;
        EXPECT_FALSE(file_exists(output));
    }
}

// Names that are not UTF-8 are only bytes to the programs.
TEST(BadInput, PathsThatAreNotUtf8) {
    TempDir dir;
    // The bytes 0xFF and 0xFE occur nowhere in valid UTF-8. In the literal the full stop ends the
    // hex escape; a letter from a to f or a digit directly after it would be taken as part of the
    // number.
    const std::string path = dir.file("bild\xff\xfe.TOV");
    write_bytes(path, read_bytes(std::string(DATA_DIR) + "/camm200.TOV"));
    auto info = run_process({program("tovtool"), "info", path});
    EXPECT_EQ(info.status, 0) << info.err;
    auto coded = run_process({program("tovtool"), "pcm", "--bits", "2", path, dir.file("q\xe9.TOV")});
    EXPECT_EQ(coded.status, 0) << coded.err;
    // 0xE9 would begin a three-byte sequence in UTF-8, but a full stop follows. The result must
    // exist under exactly these bytes, not under a converted or replaced name.
    EXPECT_TRUE(file_exists(dir.file("q\xe9.TOV")));
    const std::string log = dir.file("log");
    auto shown = run_process({program("Tov_View"), path},
                             {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + dir.path(),
                              "VORK_AUTOMATION=log=" + log + ";boxes=ok;close=TovView"},
                             bounded);
    EXPECT_EQ(shown.status, 0);
    // Unlike in the viewer test above, the window must open this time; close=TovView then ends the
    // program.
    EXPECT_NE(read_text(log).find("window TovView shown"), std::string::npos) << read_text(log);
    EXPECT_TRUE(file_exists(path)) << "not a handed-over file";
}

// A sequence shorter than the frames asked for still runs (white frames);
// vector files of the wrong width are refused.
TEST(BadInput, SequencesAndVectorFiles) {
    TempDir dir;
    const std::string sequence = dir.file("short.TOV");
    // The header describes one 32 x 32 frame and the frames follow one another after it: 3 * 1024
    // = 3072 bytes of pixels.
    write_bytes(sequence, tov_bytes(32, 32, noise_bytes(3 * 32 * 32, 2)));  // 3 frames
    auto vectors = run_process({program("tovtool"), "vectors", "--method", "brute", "--range", "4", "--block", "8",
                                "--frames", "9", sequence, dir.file("v.TOV")});
    EXPECT_EQ(vectors.status, 0) << vectors.err;
    // Reads the vectors written just before, so the block size and the number of frames must be
    // the same in both commands.
    auto motion = run_process({program("tovtool"), "motion", "--vectors", dir.file("v.TOV"), "--block", "8", "--frames",
                               "9", sequence, dir.file("p"), dir.file("d"), dir.file("e")});
    EXPECT_EQ(motion.status, 0) << motion.err;
    // Nine whole frames although the sequence has three: 512 + 9 * 1024 = 9728 bytes.
    EXPECT_EQ(read_bytes(dir.file("p")).size(), 512u + 9u * 32u * 32u);

    // A frame 32 pixels wide has 32 / 8 = 4 block columns, and this vector file is just 3 wide.
    write_bytes(dir.file("narrow.TOV"), tov_bytes(3, 36, std::vector<std::uint8_t>(3 * 36)));
    auto narrow = run_process({program("tovtool"), "motion", "--vectors", dir.file("narrow.TOV"), "--block", "8",
                               "--frames", "2", sequence, dir.file("p2"), dir.file("d2"), dir.file("e2")});
    EXPECT_EQ(narrow.status, 1);
    EXPECT_NE(narrow.err.find("narrower than the frame's block columns"), std::string::npos) << narrow.err;
    EXPECT_FALSE(file_exists(dir.file("p2")));
}

}  // namespace
