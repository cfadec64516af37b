// "Compute FFT" in a viewer window, in this process: the spectrum file, the
// command line started, the boxes, and a whole chain of viewer processes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "gui_support.h"
#include "handed_over.h"
#include "image_window.h"
#include "process.h"
#include "spectrum.h"
#include "spectrum_command.h"
#include "test_support.h"

namespace {

// The variants with a spectrum, and an ImageWindowSetup by default, are A.
constexpr int compute_fft = viewer_commands(ViewerVariant::a).compute_fft;

// The tildes hold a caption together as one word of the command line; the viewer shows them as
// blanks, so FFT~of~Camman reads "FFT of Camman" in its title.
const std::string prefix = "/opt/vork/Tov_View -caption FFT~of~Camman";

// Sets TMPDIR for as long as it lives.
class TmpdirSetting {
public:
    explicit TmpdirSetting(const char* value) {
        // The old value is copied into a string before set() runs, because changing the variable
        // can invalidate the pointer that getenv returned.
        if (const char* old = std::getenv("TMPDIR")) old_ = old;
        set(value);
    }
    // A variable that was unset at the start is unset again, not left behind with an empty value.
    ~TmpdirSetting() { set(old_ ? old_->c_str() : nullptr); }
    TmpdirSetting(const TmpdirSetting&) = delete;
    TmpdirSetting& operator=(const TmpdirSetting&) = delete;
    // Changes the variable without remembering anything, so a TmpdirSetting has to be alive around
    // the call to put the old value back. Null unsets it.
    static void set(const char* value) {
        if (value) ::setenv("TMPDIR", value, 1); else ::unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> old_;
};

// An image in a private directory, which is also the user's temporary
// directory for the spectrum files.
struct SpectrumFixture {
    // Must stay above tmpdir: members are initialised in the order they are declared, and tmpdir's
    // initialiser reads dir.path(). Destruction runs the other way round, so TMPDIR is restored
    // before the directory object goes.
    TempDir dir;
    // Optional because the file can be opened only in the constructor's body, once its bytes have
    // been written into dir.
    std::optional<TovFile> file;
    ImageSize size;
    TmpdirSetting tmpdir{dir.path().c_str()};
    // grey keeps the pixels as they were given and is not handed to the window, so the expected
    // spectra can be computed from it even after a command has changed the window's own bytes.
    std::vector<std::uint8_t> grey, row_buffer;

    SpectrumFixture(int columns, int rows, std::vector<std::uint8_t> pixels) : grey(std::move(pixels)) {
        std::vector<std::uint8_t> bytes = tov_bytes(columns, rows, grey);
        // Bytes 0 to 40 become 200 to 240, a pattern that a header built afresh would not have.
        // The tests can thus tell that the header was copied from the source file.
        for (int k = 0; k < 41; ++k) bytes[std::size_t(k)] = std::uint8_t(200 + k);  // opaque header bytes
        write_bytes(dir.file("i.TOV"), bytes);
        file = tov_open(dir.file("i.TOV")).release_value();
        size = *tov_image_size(*file);
        row_buffer.resize(std::size_t(columns));
    }
    // The position (380, 10) is what the expected "-xy 410 40" in the tests is derived from. Tests
    // declare the fixture before the window, so the window is destroyed while the file and the row
    // buffer still exist.
    std::unique_ptr<ImageWindow> window(ViewerVariant variant) {
        ImageWindowSetup setup;
        setup.variant = variant;
        setup.caption = "Camman";
        setup.position = std::make_pair(380, 10);
        setup.spectrum_prefix = prefix;
        auto made = ImageWindow::create(*file, size, row_buffer, setup);
        made->show();
        return made;
    }
    // The spectrum the file must hold: the grey values transformed by rows
    // of the image's own width.
    std::vector<std::uint8_t> expected(bool centred) const {
        // The transform is given a copy, so that grey stays the untouched image for later calls.
        std::vector<std::uint8_t> pixels = grey;
        auto spectrum = compute_spectrum({pixels, size.columns, size.rows}, centred);
        EXPECT_TRUE(spectrum);
        // EXPECT_TRUE records a failure but does not stop, so this check keeps an empty result
        // from being dereferenced. The plain greys are returned then.
        if (spectrum) pixels = *spectrum;
        return pixels;
    }
    std::vector<std::string> spectrum_files() const {
        std::vector<std::string> found;
        // rfind with position 0 matches only at the start of the name, and case counts: the image
        // itself, i.TOV, is not taken for a spectrum file.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().filename().string().rfind("tov", 0) == 0) found.push_back(entry.path().string());
        return found;
    }
};

// Each pixel is (7x + 3y) mod 256, so rows and columns both differ from their neighbours: (1, 0)
// holds 7, (0, 1) holds 3, and (37, 0) wraps from 259 to 3.
std::vector<std::uint8_t> ramp(int columns, int rows) {
    std::vector<std::uint8_t> pixels(std::size_t(columns) * rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) pixels[std::size_t(y) * columns + x] = std::uint8_t((x * 7 + y * 3) % 256);
    return pixels;
}


TEST(ComputeFft, WritesTheSpectrumFileAndStartsAViewerBelowRight) {
    for (auto [variant, centred] : {std::pair{ViewerVariant::a, true}, std::pair{ViewerVariant::b, false}}) {
        SpectrumFixture image(255, 37, ramp(255, 37));  // odd width: rows padded in the window
        auto window = image.window(variant);
        // Both recorders have to exist before the command is sent, since they catch the command
        // line and the boxes that it causes.
        StartRecorder starts;
        ModalRecorder modals;
        window->window().send_command(viewer_commands(variant).compute_fft);
        EXPECT_TRUE(modals.shown.empty());
        // ASSERT and not EXPECT, because lines[0] is read next.
        ASSERT_EQ(starts.lines.size(), 1u);
        const std::string name = viewer_file_of(starts.lines[0]);
        EXPECT_EQ(starts.lines[0], prefix + " -xy 410 40 " + name) << "30 pixels right of and below (380, 10)";
        EXPECT_EQ(std::filesystem::path(name).parent_path(), std::filesystem::path(image.dir.path()));
        EXPECT_EQ(std::filesystem::path(name).filename().string().substr(0, 3), "tov");
        struct stat status {};
        ASSERT_EQ(::stat(name.c_str(), &status), 0);
        // The mask removes the file type bits and leaves the permissions: the spectrum is readable
        // and writable by its owner alone.
        EXPECT_EQ(status.st_mode & 0777, 0600u);

        const std::vector<std::uint8_t> source = read_bytes(image.dir.file("i.TOV"));
        const std::vector<std::uint8_t> written = read_bytes(name);
        // 512 + 9435 = 9947 bytes. Rows padded to 256 bytes would give 9984. The check must also
        // stop the test on a short file, as the iterators below step 512 bytes in.
        ASSERT_EQ(written.size(), 512u + 255u * 37u) << "exactly 255 bytes per row";
        EXPECT_TRUE(std::equal(source.begin(), source.begin() + 512, written.begin())) << "the header is copied";
        EXPECT_EQ(std::vector<std::uint8_t>(written.begin() + 512, written.end()), image.expected(centred));
        EXPECT_TRUE(window->spectrum_done());
        // The ramp holds 7 at (1, 0) and the window is expected to show 6, so the shown value is
        // not the raw byte of the file.
        EXPECT_EQ(window->window().shown_value(1, 0), 6) << "the window still shows the image";
    }
}

TEST(ComputeFft, TwiceTransformsOnceAndWritesTwoFilesForTwoViewers) {
    SpectrumFixture image(64, 64, ramp(64, 64));
    auto window = image.window(ViewerVariant::a);
    StartRecorder starts;
    window->window().send_command(compute_fft);
    // A copy of the values, since the window may change its pixels in place; comparing the window
    // with itself would prove nothing.
    const std::vector<std::uint8_t> after_first(window->pixels().begin(), window->pixels().end());
    window->window().send_command(compute_fft);
    ASSERT_EQ(starts.lines.size(), 2u);
    // Each started viewer needs a file of its own: a spectrum viewer deletes its file when it
    // ends, and would take a shared one away from the other.
    EXPECT_NE(viewer_file_of(starts.lines[0]), viewer_file_of(starts.lines[1]));
    EXPECT_EQ(read_bytes(viewer_file_of(starts.lines[0])), read_bytes(viewer_file_of(starts.lines[1])));
    EXPECT_EQ(std::vector<std::uint8_t>(window->pixels().begin(), window->pixels().end()), after_first)
        << "a second transform would have changed the pixels";
    EXPECT_EQ(image.spectrum_files().size(), 2u);
}

// Log Spectrum (281) from the image's grey values, before and after Compute
// FFT has turned the window's own bytes into the spectrum.
TEST(LogSpectrumCommand, WritesTheLogSpectrumOfTheImageAndStartsAViewer) {
    for (auto [variant, centred] : {std::pair{ViewerVariant::a, true}, std::pair{ViewerVariant::b, false}}) {
        SpectrumFixture image(255, 37, ramp(255, 37));
        auto window = image.window(variant);
        StartRecorder starts;
        ModalRecorder modals;
        window->window().send_command(viewer_log_spectrum);
        window->window().send_command(viewer_commands(variant).compute_fft);
        window->window().send_command(viewer_log_spectrum);
        EXPECT_TRUE(modals.shown.empty());
        ASSERT_EQ(starts.lines.size(), 3u);
        std::vector<std::uint8_t> expected = image.grey;
        auto spectrum = compute_log_spectrum({expected, 255, 37}, centred);
        ASSERT_TRUE(spectrum);
        expected = *spectrum;
        const std::vector<std::uint8_t> source = read_bytes(image.dir.file("i.TOV"));
        // Index 1 is the plain spectrum, which is compared with the log spectrum after the loop.
        for (std::size_t k : {0u, 2u}) {
            const std::string name = viewer_file_of(starts.lines[k]);
            EXPECT_EQ(starts.lines[k], "/opt/vork/Tov_View -caption Log~FFT~of~Camman -xy 410 40 " + name);
            const std::vector<std::uint8_t> written = read_bytes(name);
            ASSERT_EQ(written.size(), 512u + 255u * 37u);
            EXPECT_TRUE(std::equal(source.begin(), source.begin() + 512, written.begin())) << "the header is copied";
            EXPECT_EQ(std::vector<std::uint8_t>(written.begin() + 512, written.end()), expected) << k;
        }
        EXPECT_NE(read_bytes(viewer_file_of(starts.lines[1])), read_bytes(viewer_file_of(starts.lines[0])));
    }
    // Variant C has none: the command does nothing there.
    SpectrumFixture image(16, 16, ramp(16, 16));
    auto window = image.window(ViewerVariant::c);
    StartRecorder starts;
    window->window().send_command(viewer_log_spectrum);
    EXPECT_TRUE(starts.lines.empty());
}

TEST(LogSpectrumCommand, TheCaptionSaysLog) {
    // Both captions change: Log~ goes in front of the FFT after each -caption. A prefix with no
    // caption gets one added, as the next check shows.
    EXPECT_EQ(log_spectrum_prefix("/v/Tov_View -caption FFT~of~A -caption FFT~of~B~C"),
              "/v/Tov_View -caption Log~FFT~of~A -caption Log~FFT~of~B~C");
    EXPECT_EQ(log_spectrum_prefix("/v/Tov_View"), "/v/Tov_View -caption Log~FFT");
}

TEST(ComputeFft, FailuresAreReportedAndStopTheCommand) {
    struct Case {
        const char* name;
        bool start_succeeds;
        // The word is added without a blank, so it lengthens the caption. The prefix has 41
        // characters, and 240 more make 281 before the file name is added, which then takes the
        // line past 299.
        std::string prefix_word;   // appended to the prefix, to reach the line limit
        bool unwritable_temp;
        const char* title;
        const char* message_start;
        // A viewer that fails to start leaves its spectrum file in place, while the other two
        // failures leave none.
        std::size_t files_left;
    };
    const Case cases[] = {
        {"the viewer does not start", false, "", false, "Couldnot execute:", "/opt/vork/Tov_View -caption", 1},
        {"the line is over 299 characters", true, std::string(240, 'x'), false, "Couldnot execute:",
         "/opt/vork/Tov_View -caption", 0},
        {"no temporary file", true, "", true, "Compute FFT", "Cannot create the spectrum file ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpectrumFixture image(32, 32, ramp(32, 32));
        // Has to come after the fixture, whose own tmpdir member has just set TMPDIR; the
        // fixture's destructor restores the user's value at the end of each case.
        if (c.unwritable_temp) TmpdirSetting::set(image.dir.file("missing").c_str());
        ImageWindowSetup setup;
        setup.spectrum_prefix = prefix + c.prefix_word;
        auto window = ImageWindow::create(*image.file, image.size, image.row_buffer, setup);
        StartRecorder starts(c.start_succeeds);
        ModalRecorder modals;
        window->window().send_command(compute_fft);
        ASSERT_EQ(modals.shown.size(), 1u);
        EXPECT_EQ(modals.shown[0].name, "ErrorBox");
        EXPECT_EQ(modals.shown[0].title, c.title);
        EXPECT_EQ(modals.shown[0].message.rfind(c.message_start, 0), 0u) << modals.shown[0].message;
        // The box quotes the command line, and even for the overlong line the message stays within
        // the limit.
        EXPECT_LE(modals.shown[0].message.size(), spectrum_command_limit);
        // Only the first case gets as far as starting a viewer; the other two stop before it.
        EXPECT_EQ(starts.lines.size(), c.prefix_word.empty() && !c.unwritable_temp ? 1u : 0u) << "start attempts";
        EXPECT_EQ(image.spectrum_files().size(), c.files_left);
    }
}

TEST(ComputeFft, TheUserTemporaryDirectory) {
    struct Case {
        const char* tmpdir;  // null: unset
        const char* used;
    };
    // The longest directory accepted has 89 characters, the slash and 88 letters. One more, 90,
    // falls back to /tmp.
    const std::string long_dir = "/" + std::string(88, 'd'), too_long = long_dir + "d";
    // The table points into the two strings above, which therefore have to outlive the loop.
    const Case cases[] = {
        {nullptr, "/tmp"},          {"", "/tmp"},           {"/var/tmp", "/var/tmp"}, {"relative/dir", "/tmp"},
        {"/with blank", "/tmp"},    {long_dir.c_str(), long_dir.c_str()},
        {too_long.c_str(), "/tmp"},
    };
    // Sets the value that is there already; it is here for its destructor, which undoes the bare
    // set() calls of the loop.
    TmpdirSetting restored(std::getenv("TMPDIR"));
    for (const Case& c : cases) {
        TmpdirSetting::set(c.tmpdir);
        EXPECT_EQ(user_temp_directory(), c.used) << (c.tmpdir ? c.tmpdir : "unset");
    }
}

// Whole viewers: "Compute FFT" twice in a viewer, then in the spectrum viewer
// that the first command line starts, whose caption the next one extends.
TEST(ComputeFft, AChainOfViewerProcesses) {
    TempDir dir;
    const std::string runtime = dir.file("runtime"), log = dir.file("log");
    ::mkdir(runtime.c_str(), 0700);
    write_bytes(dir.file("camm.TOV"), read_bytes(std::string(DATA_DIR) + "/camm200.TOV"));
    // With start=log the command lines can be read back from the log, and the test runs the first
    // of them itself.
    const std::vector<std::string> environment = {
        "QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime, "TMPDIR=" + dir.path(),
        // Compute FFT twice, then Destroy.
        "VORK_AUTOMATION=log=" + log + ";boxes=ok;start=log;commands=TovView:257,257,260"};
    const std::string viewer = std::string(BIN_DIR) + "/Tov_View";
    ASSERT_EQ(run_process({viewer, "-caption", "Camman", "-xy", "380", "10", dir.file("camm.TOV")}, environment).status, 0);

    // Collects the text between "start " (6 characters) and " ok" at the end of the line. If no
    // such ending follows, the rest of the log is taken, and the comparisons below fail on it.
    auto started = [&] {
        std::vector<std::string> lines;
        const std::string text = read_text(log);
        for (std::size_t at = text.find("start "); at != std::string::npos; at = text.find("start ", at + 1)) {
            const std::size_t end = text.find(" ok\n", at);
            lines.push_back(text.substr(at + 6, end - at - 6));
        }
        return lines;
    };
    const std::vector<std::string> first = started();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].rfind(viewer + " -caption FFT~of~Camman -xy 410 40 " + dir.path() + "/tov", 0), 0u) << first[0];
    const std::string spectrum = viewer_file_of(first[0]);
    ASSERT_TRUE(file_exists(spectrum));
    EXPECT_TRUE(file_exists(dir.file("camm.TOV")));

    // The spectrum viewer writes to the same log, so the old one goes first; otherwise started()
    // would count the first viewer's two lines again.
    std::remove(log.c_str());
    ASSERT_EQ(run_process(split_command_line(first[0]), environment).status, 0);
    const std::string text = read_text(log);
    EXPECT_NE(text.find("window TovView shown: FFT of Camman"), std::string::npos) << text;
    const std::vector<std::string> second = started();
    ASSERT_EQ(second.size(), 2u);
    // Each step adds 30 to both coordinates and one more FFT~of~ to the caption: 380 10, then 410
    // 40, then 440 70.
    EXPECT_EQ(second[0].rfind(viewer + " -caption FFT~of~FFT~of~Camman -xy 440 70 ", 0), 0u) << second[0];
    EXPECT_FALSE(file_exists(spectrum)) << "the spectrum viewer deletes its file when it ends";
}

}  // namespace
