// Whole viewers as processes on real files: which files they delete, and
// Destroy All across processes and variants.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <QCoreApplication>
#include <QImage>
#include <sstream>

#include "grey.h"
#include "screen_geometry.h"
#include "tov_file.h"
#include "test_support.h"
#include "window_registry.h"

namespace {

// BIN_DIR holds the built programs. Tov_View is variant A; the tests name Tov_View_B or Tov_View_C
// where another variant matters.
std::string viewer(const char* program = "Tov_View") { return std::string(BIN_DIR) + "/" + program; }

// A private runtime directory, so that viewers of parallel tests never meet.
struct Session {
    // Stands first because the initialisers of runtime and log call dir.file(), and members are
    // initialised in the order they are declared.
    TempDir dir;
    std::string runtime = dir.file("runtime");
    std::string log = dir.file("log");
    Session() { ::mkdir(runtime.c_str(), 0700); }
    // The order of the entries is relied on: tests replace the first one to give the platform a
    // screen file, and the last one to give a viewer its own log. The directives are joined to the
    // fixed ones with a semicolon.
    std::vector<std::string> environment(const std::string& directives) const {
        return {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime, "TMPDIR=" + dir.path(),
                "VORK_AUTOMATION=log=" + log + ";boxes=ok" + (directives.empty() ? "" : ";" + directives)};
    }
    // Copies the sample image under the wanted name. The name decides whether a viewer deletes the
    // file at its end, so the tests work on copies and leave the sample alone.
    std::string image(const std::string& name) const {
        const std::string path = dir.file(name);
        write_bytes(path, read_bytes(std::string(DATA_DIR) + "/camm200.TOV"));
        return path;
    }
    // Counts in the log, which the viewer process writes, so a test can poll this while the viewer
    // is still running.
    int windows_shown() const {
        const std::string text = read_text(log);
        int count = 0;
        for (std::size_t at = text.find("window TovView shown"); at != std::string::npos;
             at = text.find("window TovView shown", at + 1))
            ++count;
        return count;
    }
    int boxes() const {
        const std::string text = read_text(log);
        int count = 0;
        // Counts "box " only at the start of a line, so that the same letters inside a caption, a
        // path or a message do not add to the number.
        for (std::size_t at = text.find("box "); at != std::string::npos; at = text.find("box ", at + 1))
            if (at == 0 || text[at - 1] == '\n') ++count;
        return count;
    }
    // Counts every entry of the registry directory, not just sockets of running viewers, so a
    // stale file shows up here too. A directory that was not made yet counts as 0.
    int sockets() const {
        const std::string directory = runtime + "/vork-viewers";
        if (!file_exists(directory)) return 0;
        return int(std::distance(std::filesystem::directory_iterator(directory), {}));
    }
};

TEST(ViewerProcess, DeletesOnlyHandedOverFilesOnEveryKindOfEnd) {
    struct Case {
        const char* name;
        const char* file;
        const char* directives;
        // 0 means that the directives end the viewer; otherwise the test sends this signal once
        // the window is up.
        int signal;
        bool deleted;
    };
    // Variant A's Destroy is 260, its Destroy All 261 (viewer_commands).
    const Case cases[] = {
        {"result, Destroy", "Pavex_AA.AAA", "commands=TovView:260", 0, true},
        {"result, Destroy All", "Pavex_AB.CDE", "commands=TovView:261", 0, true},
        {"result, closed by the window system", "Pavex_AA.AAB", "close=TovView", 0, true},
        {"result, SIGTERM", "Pavex_ZZ.ZZZ", "", SIGTERM, true},
        {"result, SIGINT", "Pavex_QQ.QQQ", "", SIGINT, true},
        {"result, SIGHUP", "Pavex_HH.HHH", "", SIGHUP, true},
        {"spectrum file in the temporary directory", "tov12345", "commands=TovView:260", 0, true},
        {"a test image shown by name", "camm200.TOV", "commands=TovView:260", 0, false},
        {"a user's file, SIGTERM", "holiday.TOV", "", SIGTERM, false},
    };
    for (const Case& c : cases) {
        Session session;
        const std::string path = session.image(c.file);
        ChildProcess child({viewer(), "-caption", "x", path}, session.environment(c.directives));
        if (c.signal) {
            // A signal sent earlier could arrive before the viewer has got as far as opening its
            // file and window, and the case would then say nothing about how an open viewer ends.
            ASSERT_TRUE(wait_until([&] { return session.windows_shown() == 1; }, 10000)) << c.name;
            child.signal(c.signal);
        }
        // Status 0 also for the signals: the viewer is expected to end in order and not be killed
        // by them. The file is checked after the wait because it is deleted as the viewer ends.
        EXPECT_EQ(child.wait(10000), 0) << c.name;
        EXPECT_EQ(!file_exists(path), c.deleted) << c.name;
    }
}

// Save As (280) answered by automation: a user's file saved as PGM, and a
// handed-over result, which the viewer deletes at its end, refused as the name.
TEST(ViewerProcess, SaveAsFromTheMenu) {
    Session session;
    const std::string path = session.image("camm200.TOV"), saved = session.dir.file("copy.pgm");
    // save_as gives the name that the dialog would have returned, and close then ends the viewer,
    // as no Destroy command is sent.
    EXPECT_EQ(run_process({viewer("Tov_View_C"), path},
                          session.environment("save_as=" + saved + ";commands=TovView:280;close=TovView"))
                  .status,
              0);
    const std::vector<std::uint8_t> image = read_bytes(path);
    const std::string header = "P5\n200 200\n255\n";
    std::vector<std::uint8_t> expected(header.begin(), header.end());
    // The PGM file is the 15-byte text header followed by the bytes after the 512-byte TOV header,
    // unchanged and in the same order.
    expected.insert(expected.end(), image.begin() + 512, image.end());
    EXPECT_EQ(read_bytes(saved), expected);

    // A second session, so that the log searched below holds the lines of this viewer alone.
    Session handed;
    const std::string result = handed.image("Pavex_PC.TOV");
    EXPECT_EQ(run_process({viewer(), result}, handed.environment("save_as=" + result + ";commands=TovView:280;close=TovView"))
                  .status,
              0);
    EXPECT_NE(read_text(handed.log).find("box ErrorBox Save As | Cannot save over " + result), std::string::npos)
        << read_text(handed.log);
}

TEST(ViewerProcess, AFileThatCannotBeOpenedIsReportedAndKept) {
    Session session;
    const std::string path = session.dir.file("Pavex_AA.AAA");
    // One byte short of a header. The name is that of a handed-over result, which would be deleted
    // after a normal showing, so its survival shows that a file that failed to open is left alone.
    write_bytes(path, std::vector<std::uint8_t>(511));
    EXPECT_EQ(run_process({viewer(), path}, session.environment("")).status, 0);
    EXPECT_TRUE(file_exists(path));
    EXPECT_NE(read_text(session.log).find("box ErrorBox " + path + " | it is shorter than the 512-byte TOV header"),
              std::string::npos)
        << read_text(session.log);

    // Started with no argument at all: the box title is then empty, which is why the expected text
    // has two blanks before the bar.
    Session empty;
    EXPECT_EQ(run_process({viewer()}, empty.environment("")).status, 0);
    EXPECT_NE(read_text(empty.log).find("box ErrorBox  | There is no file like that!"), std::string::npos);
}

// How a shell, a file manager and the demos start a viewer: a file given as
// one argument holding blanks, the demos' words, and a path too long to take.
TEST(ViewerProcess, FileArgumentsFromShellsAndDemos) {
    struct Case {
        const char* name;
        std::string file;  // in the session's directory; made unless `missing`
        std::vector<std::string> options;
        bool missing;
        // With a window this is the whole text to look for. Without one it is only the part after
        // the path, since the path differs from session to session.
        const char* expected;  // a log line's text, or nothing
        int windows;
        bool deleted;
    };
    // 109 characters in the name alone, so the path exceeds 99 whatever the length of the
    // session's directory.
    const std::string long_name = std::string(100, 'n') + " long.TOV";
    const Case cases[] = {
        {"a name with blanks, as one argument", "my photo.TOV", {}, false, "window TovView shown:  200x200", 1, false},
        {"the demos' words", "Pavex_AA.AAA", {"-caption", "Camman;~~QUANT:~[3]", "-xy", "380", "10"}, false,
         "window TovView shown: Camman;  QUANT: [3] 200x200", 1, true},
        {"a name with blanks that is not there", "no such photo.TOV", {}, true, " | There is no file like that!", 0,
         false},
        {"a path over 99 characters", long_name, {"-caption", "x"}, false,
         " | The file name is longer than 99 characters!", 0, false},
    };
    for (const Case& c : cases) {
        Session session;
        const std::string path = c.missing ? session.dir.file(c.file) : session.image(c.file);
        std::vector<std::string> argv{viewer()};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        // The path is one element of argv, so its blanks reach the viewer inside a single
        // argument, as from a shell that was given quotes.
        argv.push_back(path);
        // The Destroy command ends the viewers that open a window. Those that only show a box have
        // to end by themselves, also with status 0.
        EXPECT_EQ(run_process(argv, session.environment("commands=TovView:260")).status, 0) << c.name;
        const std::string log = read_text(session.log);
        EXPECT_EQ(session.windows_shown(), c.windows) << c.name << "\n" << log;
        EXPECT_EQ(session.boxes(), c.windows ? 0 : 1) << c.name << ": one box says why, and no second one\n" << log;
        const std::string expected = c.windows ? c.expected : "box ErrorBox " + path + c.expected;
        EXPECT_NE(log.find(expected), std::string::npos) << c.name << "\n" << log;
        // For the missing file there is nothing on disk whose fate could be checked.
        if (!c.missing) {
            EXPECT_EQ(!file_exists(path), c.deleted) << c.name;
        }
    }
}

TEST(ViewerProcess, DestroyAllEndsEveryViewerOfEveryVariant) {
    Session session;
    std::vector<std::string> files;
    std::vector<std::unique_ptr<ChildProcess>> viewers;
    // Two programs of variant A and one of variant C share one session, hence one registry
    // directory, so Destroy All has to cross from one variant to another.
    const char* programs[] = {"Tov_View", "Tov_View", "Tov_View_C"};
    for (int i = 0; i < 3; ++i) {
        // The last letter runs from A to C, giving AAA, AAB and AAC; the fourth viewer below takes
        // AAD.
        files.push_back(session.image("Pavex_AA.AA" + std::string(1, char('A' + i))));
        viewers.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{viewer(programs[i]), files.back()},
                                                         session.environment("")));
    }
    // A viewer can be reached only after its socket is in the directory. Without this wait the
    // fourth viewer could send Destroy All too early, and a late one would stay open.
    ASSERT_TRUE(wait_until([&] { return session.sockets() == 3; }, 10000)) << "three windows registered";

    // A fourth viewer, of variant A, chooses Destroy All (261) as soon as it shows.
    files.push_back(session.image("Pavex_AA.AAD"));
    EXPECT_EQ(run_process({viewer(), files.back()}, session.environment("commands=TovView:261")).status, 0);
    // The fourth viewer has ended by now, but the others end in their own time, so each is waited
    // for before the files and sockets are checked.
    for (auto& child : viewers) EXPECT_EQ(child->wait(10000), 0);
    for (const std::string& file : files) EXPECT_FALSE(file_exists(file)) << file;
    EXPECT_EQ(session.sockets(), 0) << "no socket left behind";
}

// Registry entries are named by process id, and signal 0 tests for a process without disturbing
// it. A directory that does not exist gives an empty loop and false. An id taken over by some
// other process of the user counts as live too, which at worst skips the test.
bool a_live_viewer_in(const std::string& directory) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ignored)) {
        const std::string name = entry.path().filename().string();
        // The digits are checked first because std::stol throws on a name that does not begin with
        // a number.
        if (name.find_first_not_of("0123456789") == std::string::npos && ::kill(pid_t(std::stol(name)), 0) == 0)
            return true;
    }
    return false;
}

// Without a runtime directory the viewers of a user meet in one directory
// under /tmp, whatever each one's TMPDIR: the place every such viewer of the
// user shares, so this test takes it only when no viewer is open there, and
// one run of it at a time.
TEST(ViewerProcess, WithoutARuntimeDirectoryViewersOfEveryTmpdirReachEachOther) {
    const std::string shared = "/tmp/vork-viewers-" + std::to_string(::geteuid());
    // The lock file lies beside the shared directory, not in it, so it is no registry entry.
    // O_CLOEXEC keeps the descriptor out of the viewers started below: a lock of this kind lasts
    // until the last copy of its descriptor is closed.
    const int lock = ::open((shared + ".test-lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    // Closing the descriptor gives up the lock on every way out, the skip and a failed ASSERT
    // included. It is declared before the viewer process, and so is released after that is
    // destroyed.
    struct Unlock {
        int fd;
        ~Unlock() { ::close(fd); }
    } unlock{lock};
    // Blocks until another run of this test is through. The look for live viewers comes after it,
    // as that run's own viewers would otherwise be found.
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    if (a_live_viewer_in(shared)) GTEST_SKIP() << "viewers are open in " << shared << "; Destroy All would close them";

    Session first, second;  // each with a TMPDIR of its own
    // Changes the runtime directory entry alone; log and TMPDIR remain those of the session passed
    // in.
    auto without_runtime = [](const Session& session, const std::string& directives) {
        std::vector<std::string> environment = session.environment(directives);
        for (std::string& entry : environment)
            if (entry.rfind("XDG_RUNTIME_DIR=", 0) == 0) entry = "XDG_RUNTIME_DIR=";
        return environment;
    };
    // Both names are those of handed-over results, so their deletion at the end shows that each
    // viewer ended in the normal way.
    const std::string first_file = first.image("Pavex_AA.AAA"), second_file = second.image("Pavex_AA.AAB");
    ChildProcess waiting({viewer(), first_file}, without_runtime(first, ""));
    // The name is known beforehand because a viewer registers under its own process id.
    const std::string socket = shared + "/" + std::to_string(waiting.pid());
    ASSERT_TRUE(wait_until([&] { return file_exists(socket); }, 10000)) << "registered in " << shared;
    EXPECT_EQ(run_process({viewer("Tov_View_B"), second_file}, without_runtime(second, "commands=TovView:261")).status,
              0);
    EXPECT_EQ(waiting.wait(10000), 0) << "Destroy All reached the viewer of the other TMPDIR";
    EXPECT_FALSE(file_exists(first_file));
    EXPECT_FALSE(file_exists(second_file));
    EXPECT_FALSE(file_exists(socket));
    EXPECT_EQ(first.sockets() + second.sockets(), 0) << "nothing registered in the sessions' own directories";
}

TEST(ViewerProcess, StaleSocketsAreRemoved) {
    Session session;
    // Made by hand with mode 0700, since a viewer refuses a registry directory that is open to
    // others.
    const std::string directory = session.runtime + "/vork-viewers";
    ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
    write_text(directory + "/999999999", "");  // no process has this id
    EXPECT_EQ(run_process({viewer(), session.image("Pavex_AA.AAA")}, session.environment("commands=TovView:261")).status,
              0);
    // Both entries must be gone: the stale one and the socket of the viewer that has just ended.
    EXPECT_EQ(session.sockets(), 0);
}

TEST(WindowRegistry, OnlyAPrivateDirectoryOfTheUserIsUsed) {
    TempDir dir;
    EXPECT_TRUE(open_registry_directory(dir.file("fresh")));
    struct stat info {};
    ASSERT_EQ(::stat(dir.file("fresh").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // The mode is set by a separate chmod because the umask takes bits away from mkdir's: under
    // umask 077 a requested 0755 would come out as 0700, and the directory would rightly be
    // accepted.
    ASSERT_EQ(::mkdir(dir.file("open").c_str(), 0700), 0);
    ::chmod(dir.file("open").c_str(), 0755);
    auto open = open_registry_directory(dir.file("open"));
    ASSERT_FALSE(open);
    EXPECT_NE(open.error().find("open to other users"), std::string::npos);

    // The link leads to the directory that was accepted above, so it is the link itself that gets
    // refused.
    ASSERT_EQ(::symlink(dir.file("fresh").c_str(), dir.file("link").c_str()), 0);
    EXPECT_FALSE(open_registry_directory(dir.file("link")));

    // Only root can give a directory to another user, so this part is left out of an ordinary run.
    if (::geteuid() == 0) {
        ASSERT_EQ(::mkdir(dir.file("theirs").c_str(), 0700), 0);
        ASSERT_EQ(::chown(dir.file("theirs").c_str(), 65534, 65534), 0);
        auto theirs = open_registry_directory(dir.file("theirs"));
        ASSERT_FALSE(theirs);
        EXPECT_NE(theirs.error().find("belongs to another user"), std::string::npos);
    }
}

TEST(ViewerProcess, AViewerWithARefusedRegistryStillShowsItsImage) {
    Session session;
    // The chmod after it restores the bits that the umask removed, so that the directory is
    // certain to be open to all and gets refused.
    ASSERT_EQ(::mkdir((session.runtime + "/vork-viewers").c_str(), 0777), 0);
    ::chmod((session.runtime + "/vork-viewers").c_str(), 0777);
    auto result = run_process({viewer(), session.image("Pavex_AA.AAA")}, session.environment("close=TovView"));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(session.windows_shown(), 1);
    // The refusal costs the viewer its part in Destroy All and no more: the window opens, the
    // status is 0, and the reason is found in the error text of the process.
    EXPECT_NE(result.err.find("Destroy All cannot reach this window"), std::string::npos) << result.err;
}

TEST(ViewerProcess, APictureLargerThanTheScreenOpensReducedInsideIt) {
    Session session;
    // A screen description for Qt's offscreen platform, which reads it through the configfile
    // parameter put into the first environment entry below.
    write_text(session.dir.file("screen.json"),
               R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1280, "height": 1024,)"
               R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    std::vector<std::uint8_t> pixels(4000u * 3000u);
    // The grey follows the column: column 0 gives 0, column 16 gives 1 and column 3999 gives 249,
    // the same in each of the 3000 rows.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i % 4000 / 16);
    const std::string path = session.dir.file("big.TOV");
    write_bytes(path, tov_bytes(4000, 3000, pixels));
    // Compute FFT first: its spectrum viewer is as large, and opens the same way.
    std::vector<std::string> environment = session.environment("places=log;commands=TovView:257;close=TovView");
    environment[0] = "QT_QPA_PLATFORM=offscreen:configfile=" + session.dir.file("screen.json");
    const auto result = run_process({viewer(), "-caption", "Big", path}, environment);
    EXPECT_EQ(result.status, 0) << result.err;
    // run_process waits for the first viewer alone, while the spectrum viewer it started runs on,
    // so the log is polled. At 1:4 the picture is 1000x750; at 1:3 it would be 1333 wide, more
    // than the screen's 1280.
    EXPECT_TRUE(wait_until([&] { return read_text(session.log).find("FFT of Big  [1:4] 1000x750") != std::string::npos; },
                           20000))
        << read_text(session.log);
    const std::string log = read_text(session.log);
    EXPECT_NE(log.find("window TovView shown: Big  [1:4] 1000x750"), std::string::npos) << log;
    const std::size_t at = log.find("place TovView ");
    ASSERT_NE(at, std::string::npos) << log;
    // 14 is the length of "place TovView ", so the stream starts at the four numbers of the frame.
    std::istringstream words(log.substr(at + 14));
    Box frame;
    ASSERT_TRUE(words >> frame.x >> frame.y >> frame.width >> frame.height);
    // inside() fits a box into another; getting the same box back means that it lay within the
    // screen already.
    EXPECT_EQ(inside(frame, Box{0, 0, 1280, 1024}), frame) << "the whole window, caption and all, on the screen";
    // Searching on from the first hit finds the next place line, which belongs to the spectrum's
    // window.
    const std::size_t second = log.find("place TovView ", at + 1);
    ASSERT_NE(second, std::string::npos) << log;
    std::istringstream spectrum_words(log.substr(second + 14));
    ASSERT_TRUE(spectrum_words >> frame.x >> frame.y >> frame.width >> frame.height);
    EXPECT_EQ(inside(frame, Box{0, 0, 1280, 1024}), frame) << "the spectrum's window too";
}

TEST(ViewerProcess, AtDevicePixelRatioTwoEachPixelIsASquareOfWholeDevicePixels) {
    Session session;
    write_text(session.dir.file("screen.json"),
               R"({"screens": [{"name": "dense", "x": 0, "y": 0, "width": 1280, "height": 1024,)"
               R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 2}]})");
    const std::string path = session.image("camm.TOV"), shot = session.dir.file("shot.png");
    // The command 270 enlarges by one step, so two of them lead from 1:1 to 3:1. The screenshot is
    // taken after them and before the window closes.
    std::vector<std::string> environment =
        session.environment("commands=TovView:270,270;screenshot=TovView:" + shot + ";close=TovView");
    environment[0] = "QT_QPA_PLATFORM=offscreen:configfile=" + session.dir.file("screen.json");
    const auto result = run_process({viewer(), "-caption", "Camman", path}, environment);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(read_text(session.log).find("window TovView zoom 3:1 600x600"), std::string::npos);
    QImage shown(QString::fromStdString(shot));
    // 200 pixels x 3 x 2 = 1200. A screenshot that could not be loaded has no size, so the test
    // stops here before it reads a pixel.
    ASSERT_EQ(shown.size(), QSize(1200, 1200)) << "3:1 at ratio 2: six device pixels a picture pixel";
    // The viewer has ended, but camm.TOV is not a handed-over name and is still there to be read
    // again.
    auto file = tov_open(path).release_value();
    std::vector<std::uint8_t> greys(200 * 200);
    tov_read_image(file, *tov_image_size(file), greys);
    tov_close(file);
    // Mismatches are counted, so that a wrong picture gives one failure and not up to 1,440,000.
    // Dividing by 6 finds the picture pixel: device pixel (13, 5) belongs to (2, 0). The
    // comparison is with display_grey(), since the screen does not show the raw grey.
    int wrong = 0;
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1200; ++x)
            wrong += qRed(shown.pixel(x, y)) != display_grey(greys[std::size_t(y / 6) * 200 + std::size_t(x / 6)]);
    EXPECT_EQ(wrong, 0) << "no blur, no seams";
}

TEST(ViewerProcess, APictureIsHeldOnceAtAByteAPixel) {
    // The growth of the peak resident set from a small picture to a large
    // one, per pixel of the large one: painted once, reduced to fit.
#if defined(__SANITIZE_ADDRESS__) || defined(__has_feature) && __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer's shadow memory and red zones are in the resident set";
#endif
    Session session;
    // Runs one viewer on a square picture until it has painted, and returns the peak memory of
    // that process in bytes. The side is in the file name, so the two pictures do not overwrite
    // each other.
    auto peak = [&](int side) {
        std::vector<std::uint8_t> pixels(std::size_t(side) * std::size_t(side));
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i * 2654435761u >> 13);
        const std::string path = session.dir.file("side" + std::to_string(side) + ".TOV");
        write_bytes(path, tov_bytes(side, side, pixels));
        std::vector<std::string> environment = session.environment("quit_after_paint");
        const auto result = run_process({viewer(), "-caption", "Big", path}, environment);
        EXPECT_EQ(result.status, 0) << result.err;
        return double(result.peak_kilobytes) * 1024.0;
    };
    const double small = peak(64), large = peak(8192);
    // The subtraction cancels what a viewer needs whatever its picture. The large one has
    // 67,108,864 pixels, so one byte a pixel is a growth of 64 MiB and gives about 1.0; the 4096
    // pixels of the small one hardly count.
    const double per_pixel = (large - small) / (8192.0 * 8192.0);
    // A second full copy of the picture would bring the figure to about 2, so 1.5 leaves room for
    // other memory but not for that.
    EXPECT_LE(per_pixel, 1.5) << "bytes a pixel";
    EXPECT_GE(per_pixel, 0.9) << "the picture is in memory at all";
}

TEST(ViewerProcess, LinkZoomMakesViewersOfTheSameSizeFollow) {
    Session session;
    auto picture = [&](const std::string& name, int side) {
        const std::string path = session.dir.file(name);
        write_bytes(path, tov_bytes(side, side, std::vector<std::uint8_t>(std::size_t(side) * std::size_t(side), 90)));
        return path;
    };
    const std::string same = picture("same.TOV", 200), other = picture("other.TOV", 120), leader = picture("lead.TOV", 200);
    // Each waiting viewer gets a log of its own, so that a "follows" line can be put down to one
    // of them. The runtime directory stays the session's, which is how the viewers find each
    // other. No directive ends them, so they run until the signal below.
    auto logged = [&](const std::string& name) {
        std::vector<std::string> environment = session.environment("");
        environment.back() = "VORK_AUTOMATION=log=" + session.dir.file(name);
        return environment;
    };
    ChildProcess follower({viewer("Tov_View_C"), "-caption", "Follower", same}, logged("follower.log"));
    ChildProcess stranger({viewer(), "-caption", "Stranger", other}, logged("stranger.log"));
    // Both have to be up before the leader starts, because its zoom steps are sent just once,
    // while it runs.
    for (const char* log : {"follower.log", "stranger.log"})
        ASSERT_TRUE(wait_until([&] { return read_text(session.dir.file(log)).find("window TovView shown") != std::string::npos; },
                               20000));
    // 274 switches the link on before the first zoom step. Three steps of 270 then lead from 1:1
    // to 4:1, the zoom the follower has to report.
    const auto result = run_process({viewer(), "-caption", "Leader", leader},
                                    session.environment("commands=TovView:274,270,270,270;close=TovView"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(wait_until(
        [&] { return read_text(session.dir.file("follower.log")).find("window TovView follows 4:1") != std::string::npos; },
        10000))
        << read_text(session.dir.file("follower.log"));
    // Looked at after the follower has followed, when the leader's steps are known to have gone
    // out.
    EXPECT_EQ(read_text(session.dir.file("stranger.log")).find("follows"), std::string::npos) << "another size";
    for (ChildProcess* child : {&follower, &stranger}) {
        child->signal(SIGTERM);
        EXPECT_EQ(child->wait(10000), 0);
    }
}

TEST(WindowRegistry, AViewLineFromAnotherUserIsNotHeard) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a second user: run as root";
    TempDir dir;
    const std::string directory = dir.file("viewers");
    std::vector<std::string> heard;
    // The registry lives in this process, so its second callback can simply collect the lines that
    // it lets through.
    WindowRegistry registry(directory, [] {}, [&heard](const std::string& line) { heard.push_back(line); });
    ASSERT_TRUE(registry.registered()) << registry.error();
    const std::string socket = directory + "/" + std::to_string(::getpid());
    // Opened up by hand, so that only the peer check stands in the other user's way.
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(directory.c_str(), 0755);
    ::chmod(socket.c_str(), 0666);
    // Sends one view line to the socket from a child process running as the given user. The
    // child's exit status tells how far it got: 2 for the change of user, 3 for the connection, 4
    // for the write and 0 for success.
    auto send_as = [&](uid_t user) {
        const pid_t child = ::fork();
        if (child == 0) {
            // The group goes first, because after setuid the process has no right left to change
            // it. User 0 is what the test runs as already. _exit ends the child without running
            // the cleanup and the remaining tests of the copied process.
            if (user != 0 && (::setgid(user) != 0 || ::setuid(user) != 0)) ::_exit(2);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) ::_exit(3);
            const char line[] = "view 200 200 4 1 0.000 0.000\n";
            ::_exit(::write(fd, line, sizeof line - 1) == ssize_t(sizeof line - 1) ? 0 : 4);
        }
        int status = -1;
        ::waitpid(child, &status, 0);
        // The registry can take the connection only when this process handles events, which it
        // could not do while waiting for the child. Twenty rounds of 5 ms give it about 100 ms.
        for (int round = 0; round < 20; ++round) {
            QCoreApplication::processEvents();
            ::usleep(5000);
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // Without this success an empty list would prove nothing, since the line might simply not have
    // arrived.
    ASSERT_EQ(send_as(65534), 0) << "the other user reached the socket";
    EXPECT_TRUE(heard.empty()) << "another user's line was heard";
    ASSERT_EQ(send_as(0), 0);
    // The same line from the same code is heard once when the user matches, so the sender's
    // identity is what made the difference.
    EXPECT_EQ(heard, std::vector<std::string>{"view 200 200 4 1 0.000 0.000\n"}) << "the user's own line is heard";
}

}  // namespace
