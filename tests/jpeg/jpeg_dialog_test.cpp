// The JPEG dialog driven headless through the layer.
#include "jpeg_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QLabel>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "dir_config.h"
#include "gui_support.h"
#include "help.h"
#include "coded_figures.h"
#include "image_metrics.h"
#include "jpeg_code.h"
#include "memory_seam.h"
#include "process.h"
#include "test_support.h"
#include "tov_file.h"

namespace {

using namespace jpeg_ids;

struct JpegSession {
    TempDir temp;
    DirConfig config{"/opt/demo/", std::string(DATA_DIR) + "/", temp.path() + "/", "", ""};
    JpegDialog demo{config};
    std::unique_ptr<Dialog> dialog = open_dialog(demo.layout(), demo.procedure());
    StartRecorder starts;

    std::vector<std::uint8_t> result(std::size_t k) const {
        return load_tov_image(viewer_file_of(starts.lines.at(k)))->pixels;
    }
    // The .jpg files in the temporary directory.
    std::vector<std::string> kept_files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(temp.path()))
            if (entry.path().extension() == ".jpg") names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST(JpegDialog, StartsAtQualitySeventyFiveWithTheStandardTables) {
    JpegSession s;
    EXPECT_EQ(s.dialog->layout().caption, "JPEG - Demo");
    EXPECT_EQ(s.dialog->scroll_range(quality_bar), std::make_pair(0, 19));
    EXPECT_EQ(s.dialog->scroll_position(quality_bar), 14);
    EXPECT_EQ(s.dialog->text(quality_text), "75");
    EXPECT_FALSE(s.dialog->checked(optimise_box));
    EXPECT_TRUE(s.dialog->enabled(optimise_box));
    const JpegOptions o = s.demo.options(*s.dialog);
    EXPECT_EQ(std::make_pair(o.quality, o.optimised_tables), std::make_pair(75, false));
    EXPECT_EQ(s.dialog->tooltip(quality_readout), "");
    EXPECT_TRUE(s.demo.kept_file().empty());
}

// The bar's label and the options, step by step as the user makes them.
TEST(JpegDialog, TheBarRunsFromFiveToAHundredInStepsOfFive) {
    struct Step {
        const char* what;
        std::function<void(Dialog&)> act;
        const char* label;
        int quality;
        bool optimised;
    };
    const Step steps[] = {
        {"to the start", [](Dialog& d) { d.send_scroll(quality_bar, ScrollCode::top); }, "5", 5, false},
        {"line left at the start", [](Dialog& d) { d.send_scroll(quality_bar, ScrollCode::line_left); }, "5", 5, false},
        {"line right", [](Dialog& d) { d.send_scroll(quality_bar, ScrollCode::line_right); }, "10", 10, false},
        {"thumb at 9", [](Dialog& d) { d.send_scroll(quality_bar, ScrollCode::thumb_track, 9); }, "50", 50, false},
        {"tables optimised", [](Dialog& d) { d.click(optimise_box); }, "50", 50, true},
        {"to the end", [](Dialog& d) { d.send_scroll(quality_bar, ScrollCode::bottom); }, "100", 100, true},
        {"page right at the end", [](Dialog& d) { d.send_scroll(quality_bar, ScrollCode::page_right); }, "100", 100, true},
        {"page left", [](Dialog& d) { d.send_scroll(quality_bar, ScrollCode::page_left); }, "90", 90, true},
        {"standard tables again", [](Dialog& d) { d.click(optimise_box); }, "90", 90, false},
    };
    JpegSession s;
    for (const Step& step : steps) {
        step.act(*s.dialog);
        EXPECT_EQ(s.dialog->text(quality_text), step.label) << step.what;
        EXPECT_EQ(s.dialog->scroll_position(quality_bar), step.quality / 5 - 1) << step.what;
        const JpegOptions o = s.demo.options(*s.dialog);
        EXPECT_EQ(std::make_pair(o.quality, o.optimised_tables), std::make_pair(step.quality, step.optimised))
            << step.what;
    }
}

TEST(JpegDialog, OneRunOpensTheDecodedPictureAndTheErrorImageAndKeepsTheFile) {
    struct Case {
        const char* name;
        std::function<void(Dialog&)> set;
        const char* base_name;
        const char* caption;
        JpegOptions options;
    };
    const Case cases[] = {
        {"at start", [](Dialog&) {}, "camm200", "Camman;~~JPEG:~[Q75]", {75, false}},
        {"Zone at Q5, optimised",
         [](Dialog& d) {
             d.click(zone_button);
             d.send_scroll(quality_bar, ScrollCode::top);
             d.click(optimise_box);
         },
         "zone200", "Zone;~~JPEG:~[Q5];~~OPT", {5, true}},
        {"Cat at Q100", [](Dialog& d) {
             d.click(cat_button);
             d.send_scroll(quality_bar, ScrollCode::bottom);
         },
         "baboon", "Cat;~~JPEG:~[Q100]", {100, false}},
    };
    for (const Case& c : cases) {
        JpegSession s;
        c.set(*s.dialog);
        s.dialog->click(id_run);
        ASSERT_EQ(s.starts.lines.size(), 2u) << c.name;
        const std::string temp = s.temp.path() + "/";
        EXPECT_EQ(s.starts.lines[0], "/opt/demo/Tov_View -caption " + std::string(c.caption) + " -xy 380 10 " + temp +
                                         "Pavex_AA.AAA");
        EXPECT_EQ(s.starts.lines[1], "/opt/demo/Tov_View -caption " + std::string(c.caption) + ";~~ERROR -xy 590 10 " +
                                         temp + "Pavex_AA.AAB");
        const auto input = load_tov_image(std::string(DATA_DIR) + "/" + c.base_name + ".TOV").value();
        const auto coded = jpeg_code(input.view(), c.options);
        ASSERT_TRUE(coded) << c.name;
        EXPECT_EQ(s.result(0), coded->decoded) << c.name;
        EXPECT_EQ(s.result(1), coded->error) << c.name;
        EXPECT_EQ(s.demo.kept_file(), temp + "Pavex_AA.AAA.jpg") << c.name;
        EXPECT_EQ(read_bytes(s.demo.kept_file()), coded->file) << c.name;
        EXPECT_EQ(s.dialog->tooltip(quality_readout), s.demo.kept_file()) << c.name;
        const std::string readout = s.dialog->text(quality_readout);
        const auto quality = measure_quality(input.view(), coded->decoded);
        ASSERT_TRUE(quality);
        EXPECT_EQ(readout, readout_text(*quality, file_figures(coded->bits_per_pixel, coded->file.size(),
                                                               coded->header_bytes)))
            << c.name;
        EXPECT_NE(plain_text(readout).find(std::to_string(coded->file.size()) + " bytes"), std::string::npos) << readout;
        EXPECT_NE(plain_text(readout).find(std::to_string(coded->header_bytes) + " of them headers"), std::string::npos)
            << readout;
        EXPECT_TRUE(label_shows_whole(*s.dialog, readout)) << readout << " is cut";
    }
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
    JpegSession s;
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
        JpegSession s;
        s.dialog->click(id_run);
        const std::string first = s.demo.kept_file();
        const auto first_bytes = read_bytes(first);
        EXPECT_EQ(s.kept_files(), std::vector<std::string>{"Pavex_AA.AAA.jpg"});

        s.dialog->send_scroll(quality_bar, ScrollCode::top);
        s.dialog->click(id_run);
        EXPECT_EQ(s.kept_files(), std::vector<std::string>{"Pavex_AA.AAA.jpg"}) << "one file, the last run's";
        EXPECT_NE(read_bytes(s.demo.kept_file()), first_bytes) << "it is the new run's file";

        close(*s.dialog);
        EXPECT_TRUE(s.dialog->ended());
        EXPECT_TRUE(s.kept_files().empty()) << "the dialog's end takes it";
        EXPECT_TRUE(s.demo.kept_file().empty());
    }
}

TEST(JpegDialog, AFailedRunLeavesNoFileNoViewerAndNoFigures) {
    JpegSession s;
    s.dialog->click(id_run);
    ASSERT_EQ(s.kept_files().size(), 1u);
    TempDir empty;
    JpegDialog demo(DirConfig{"/opt/demo/", empty.path() + "/", s.temp.path() + "/", "", ""});
    auto dialog = open_dialog(demo.layout(), demo.procedure());
    ModalRecorder modals;  // a second demo on the same directory, without images
    dialog->click(id_run);
    ASSERT_EQ(modals.shown.size(), 1u);
    EXPECT_EQ(modals.shown[0].title, empty.path() + "/camm200.TOV");
    EXPECT_EQ(modals.shown[0].message, "Can't open input file.");
    EXPECT_EQ(s.starts.lines.size(), 2u) << "the first dialog's two viewers only";
    EXPECT_TRUE(dialog->text(quality_readout).empty());
    EXPECT_EQ(dialog->tooltip(quality_readout), "");
    EXPECT_EQ(s.kept_files().size(), 1u) << "the other demo's file stays";

    // No room for the coder: the memory box, the last file gone, none new.
    set_memory_limit(100000);  // the 200 x 200 input fits, three times it does not
    s.dialog->click(id_run);
    set_memory_limit(std::nullopt);
    ASSERT_EQ(modals.shown.size(), 2u);
    EXPECT_EQ(modals.shown[1].message, "GlobalAllocPtr failed.");
    EXPECT_EQ(s.starts.lines.size(), 2u);
    EXPECT_TRUE(s.kept_files().empty());
    EXPECT_EQ(s.dialog->tooltip(quality_readout), "");
    EXPECT_TRUE(s.demo.kept_file().empty());
}

TEST(JpegDialog, HelpShowsTheJpegTopicAndCloseReleasesIt) {
    clear_help_requests();
    {
        JpegSession s;
        s.dialog->click(id_help);
        s.dialog->click(id_close);
    }
    EXPECT_EQ(help_requests(), (std::vector<std::string>{"topic 533", "quit"}));
    shut_down_help();
    clear_help_requests();
}

// The run shows the wait cursor until its last viewer has started.
TEST(JpegDialog, TheRunShowsTheWaitCursor) {
    JpegSession s;
    std::vector<bool> waiting;
    set_process_starter([&](std::string_view) {
        waiting.push_back(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        return true;
    });
    s.dialog->click(id_run);
    set_process_starter({});
    EXPECT_EQ(waiting, (std::vector<bool>{true, true}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "restored";
}

// Any JPEG reader opens the kept file: libjpeg-turbo's djpeg, without a
// warning, gives a picture of the input's size.
TEST(JpegDialog, DjpegReadsTheKeptFile) {
#ifndef DJPEG
    GTEST_SKIP() << "djpeg (libjpeg-turbo-progs) is not installed; scripts/setup installs it";
#else
    for (bool optimised : {false, true}) {
        JpegSession s;
        if (optimised) s.dialog->click(optimise_box);
        s.dialog->click(id_run);
        ASSERT_FALSE(s.demo.kept_file().empty());
        const std::string out = s.temp.file("read.pgm");
        const auto read = run_process({DJPEG, "-pnm", "-outfile", out, s.demo.kept_file()});
        EXPECT_EQ(read.status, 0) << read.err;
        EXPECT_EQ(read.err, "") << "a warning";
        const std::string pgm = read_text(out);
        EXPECT_EQ(pgm.rfind("P5\n200 200\n255\n", 0), 0u) << pgm.substr(0, 20);
    }
#endif
}

}  // namespace

namespace {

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
