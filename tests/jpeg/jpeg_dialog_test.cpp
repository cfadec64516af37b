// JPEG's own cases of its dialog (what every still demo does is tried in
// tests/still_demo): the read-out's file figures, the JFIF file kept until
// the next run or the dialog's end, libjpeg-turbo's djpeg reading it, and the
// program as a process.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "coded_figures.h"
#include "dir_config.h"
#include "memory_seam.h"
#include "still_demo_cases.h"

namespace {

using namespace jpeg_ids;

// The .jpg files in the session's temporary directory.
std::vector<std::string> kept_files(const DemoSession& s) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(s.temp.path()))
        if (entry.path().extension() == ".jpg") names.push_back(entry.path().filename().string());
    return names;
}

// The bar's label and the values, step by step as the user makes them.
TEST(JpegDialog, TheBarRunsFromFiveToAHundredInStepsOfFive) {
    const auto shown = [](const char* label, int quality, bool optimised) {
        return Shown{{{quality_text, label}}, {{quality_bar, quality / 5 - 1, 19}}, {{optimise_box, optimised}},
                     {{"quality", quality}, {"optimise", optimised ? 1 : 0}}};
    };
    DemoSession s(Demo::jpeg);
    expect_steps(s, {
        {"to the start", [](Dialog& d) { d.send_scroll(quality_bar, ScrollCode::top); }, shown("5", 5, false)},
        {"line left at the start", [](Dialog& d) { d.send_scroll(quality_bar, ScrollCode::line_left); }, shown("5", 5, false)},
        {"line right", [](Dialog& d) { d.send_scroll(quality_bar, ScrollCode::line_right); }, shown("10", 10, false)},
        {"thumb at 9", [](Dialog& d) { d.send_scroll(quality_bar, ScrollCode::thumb_track, 9); }, shown("50", 50, false)},
        {"tables optimised", [](Dialog& d) { d.click(optimise_box); }, shown("50", 50, true)},
        {"to the end", [](Dialog& d) { d.send_scroll(quality_bar, ScrollCode::bottom); }, shown("100", 100, true)},
        {"page right at the end", [](Dialog& d) { d.send_scroll(quality_bar, ScrollCode::page_right); }, shown("100", 100, true)},
        {"page left", [](Dialog& d) { d.send_scroll(quality_bar, ScrollCode::page_left); }, shown("90", 90, true)},
        {"standard tables again", [](Dialog& d) { d.click(optimise_box); }, shown("90", 90, false)},
    });
}

// The read-out's three lines: the quality, the file's rate and size, its
// headers. The widest a test image gives, and wider (a picture of the
// user's own at its worst), stand whole.
TEST(JpegDialog, TheReadOutGivesTheFilesSizeAndItsHeadersWhole) {
    CodedQuality quality;
    quality.comparison.mse = 12.345;
    quality.comparison.psnr = 37.2149;
    quality.ssim = 0.91234;
    EXPECT_EQ(readout_text(quality, file_figures(8.0 * 5000 / 40000, 5000, 623)),
              "MSE\u00a012.35   PSNR\u00a037.21\u00a0dB   SSIM\u00a00.9123\n"
              "1.00\u00a0bits/pixel,\u00a0file:\u00a05000\u00a0bytes\n"
              "623\u00a0of\u00a0them\u00a0headers\u00a0(markers\u00a0and\u00a0tables)");
    DemoSession s(Demo::jpeg);
    CodedQuality worst_test_image, worse;
    worst_test_image.comparison = {1079.99, 17.80, 0, 0};
    worst_test_image.ssim = 0.123456;
    worse.comparison = {9999.99, 8.13, 0, 0};
    for (const std::string& text : {readout_text(worst_test_image, file_figures(7.11, 58211, 607)),
                                    readout_text(worse, file_figures(12.34, 1234567, 1234))}) {
        s.dialog->set_text(quality_readout, text);
        EXPECT_TRUE(label_shows_whole(*s.dialog, text)) << text << " is cut";
    }
}

// The file stays until the next run, whatever that run gives, and until the
// dialog closes, by Close or by the window's close box.
TEST(JpegDialog, TheKeptFileGoesAtTheNextRunAndWhenTheDialogCloses) {
    const std::function<void(Dialog&)> closes[] = {[](Dialog& d) { d.click(id_close); },
                                                   [](Dialog& d) { d.send_close(); }};
    for (const auto& close : closes) {
        DemoSession s(Demo::jpeg);
        s.dialog->click(id_run);
        const std::string first = s.demo->kept_file();
        const auto first_bytes = read_bytes(first);
        EXPECT_EQ(kept_files(s), std::vector<std::string>{"Pavex_AA.AAA.jpg"});

        s.dialog->send_scroll(quality_bar, ScrollCode::top);
        s.dialog->click(id_run);
        EXPECT_EQ(kept_files(s), std::vector<std::string>{"Pavex_AA.AAA.jpg"}) << "one file, the last run's";
        EXPECT_NE(read_bytes(s.demo->kept_file()), first_bytes) << "it is the new run's file";

        close(*s.dialog);
        EXPECT_TRUE(s.dialog->ended());
        EXPECT_TRUE(kept_files(s).empty()) << "the dialog's end takes it";
        EXPECT_TRUE(s.demo->kept_file().empty());
    }
}

TEST(JpegDialog, AFailedRunLeavesNoFileNoViewerAndNoFigures) {
    DemoSession s(Demo::jpeg);
    s.dialog->click(id_run);
    ASSERT_EQ(kept_files(s).size(), 1u);
    TempDir empty;
    const auto demo = make_still_demo(Demo::jpeg, {"/opt/demo/", empty.path() + "/", s.temp.path() + "/", "", ""});
    auto dialog = open_dialog(demo->layout(), demo->procedure());
    ModalRecorder modals;  // a second demo on the same directory, without images
    dialog->click(id_run);
    ASSERT_EQ(modals.shown.size(), 1u);
    EXPECT_EQ(modals.shown[0].title, empty.path() + "/camm200.TOV");
    EXPECT_EQ(modals.shown[0].message, "Can't open input file.");
    EXPECT_EQ(s.starts.lines.size(), 2u) << "the first dialog's two viewers only";
    EXPECT_TRUE(dialog->text(quality_readout).empty());
    EXPECT_EQ(dialog->tooltip(quality_readout), "");
    EXPECT_EQ(kept_files(s).size(), 1u) << "the other demo's file stays";

    // No room for the coder: the memory box, the last file gone, none new.
    set_memory_limit(100000);  // the 200 x 200 input fits, three times it does not
    s.dialog->click(id_run);
    set_memory_limit(std::nullopt);
    ASSERT_EQ(modals.shown.size(), 2u);
    EXPECT_EQ(modals.shown[1].message, "GlobalAllocPtr failed.");
    EXPECT_EQ(s.starts.lines.size(), 2u);
    EXPECT_TRUE(kept_files(s).empty());
    EXPECT_EQ(s.dialog->tooltip(quality_readout), "");
    EXPECT_TRUE(s.demo->kept_file().empty());
}

// Any JPEG reader opens the kept file: libjpeg-turbo's djpeg, without a
// warning, gives a picture of the input's size.
TEST(JpegDialog, DjpegReadsTheKeptFile) {
#ifndef DJPEG
    GTEST_SKIP() << "djpeg (libjpeg-turbo-progs) is not installed; scripts/setup installs it";
#else
    for (bool optimised : {false, true}) {
        DemoSession s(Demo::jpeg);
        if (optimised) s.dialog->click(optimise_box);
        s.dialog->click(id_run);
        ASSERT_FALSE(s.demo->kept_file().empty());
        const std::string out = s.temp.file("read.pgm");
        const auto read = run_process({DJPEG, "-pnm", "-outfile", out, s.demo->kept_file()});
        EXPECT_EQ(read.status, 0) << read.err;
        EXPECT_EQ(read.err, "") << "a warning";
        const std::string pgm = read_text(out);
        EXPECT_EQ(pgm.rfind("P5\n200 200\n255\n", 0), 0u) << pgm.substr(0, 20);
    }
#endif
}

// The program as a process: the bar dragged to Q10 and the tables optimised,
// a run, then the window's close box. Its file goes with it; the results stay
// for the viewers, which here are only logged.
TEST(JpegProgram, RunsFromTheLaunchersConfigurationAndTakesItsFileAlongWhenItCloses) {
    TempDir dir;
    const std::string temp = dir.file("tmp") + "/", config = dir.file("demo.INI"), log = dir.file("log");
    std::filesystem::create_directory(dir.file("tmp"));
    ASSERT_TRUE(write_dir_config(config, launcher_title, ConfigKeys::launcher,
                                 {std::string(BIN_DIR) + "/", std::string(DATA_DIR) + "/", temp}));
    const auto run = run_process({std::string(BIN_DIR) + "/jpeg", config},
                                 {"QT_QPA_PLATFORM=offscreen", "VORK_AUTOMATION=log=" + log +
                                                                   ";boxes=ok;start=log;thumbs=MainBox:320@1;"
                                                                   "commands=MainBox:330,1;close=MainBox"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string text = read_text(log);
    const std::string viewer = "start " + std::string(BIN_DIR) + "/Tov_View -caption Camman;~~JPEG:~[Q10];~~OPT";
    EXPECT_NE(text.find(viewer + " -xy 380 10 " + temp + "Pavex_AA.AAA ok"), std::string::npos) << text;
    EXPECT_NE(text.find(viewer + ";~~ERROR -xy 590 10 " + temp + "Pavex_AA.AAB ok"), std::string::npos) << text;
    EXPECT_EQ(text.find("box "), std::string::npos) << text;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("tmp")))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Pavex_AA.AAA", "Pavex_AA.AAB"})) << "no .jpg left";
}

}  // namespace
