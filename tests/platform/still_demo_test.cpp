// What the still demos share, tried on each.
#include <gtest/gtest.h>

#include <QImage>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "demo_frame.h"
#include "demo_session.h"
#include "dpcm_coder.h"
#include "file_chooser.h"
#include "pcm_coder.h"
#include "placement.h"
#include "rd_plot_window.h"
#include "subsample_coder.h"
#include "tov_file.h"

namespace {

// Clicks through whole demo dialogs and checks what comes out: the viewer command lines gathered
// in starts.lines, the message boxes, the dialog's texts and the files in the session's temporary
// directory. The lines add up over the runs of a session, so later checks count earlier runs too.
// viewers_per_run gives what one plain run adds: 2 for DPCM and JPEG, 3 for DCT, subband and
// lomvisal, 1 for the rest. The curves tests compare the plot window with curves taken straight
// from the library, and must wait for the window's curves before reading them.
std::size_t viewers_per_run(Demo demo) {
    switch (demo) {
        case Demo::dpcm:
        case Demo::jpeg: return 2;
        case Demo::dct:
        case Demo::subband:
        case Demo::lomvisal: return 3;
        default: return 1;
    }
}

TEST(StillDemoDialogs, AFailedRunClearsTheReadOutOfTheRunBefore) {
    for (Demo which : {Demo::pcm, Demo::dpcm, Demo::subsample, Demo::dct, Demo::jpeg, Demo::subband, Demo::lomvisal}) {
        SCOPED_TRACE(int(which));
        TempDir images;  // the first test image only
        // With camm200 alone in the directory the first run succeeds and the zone image fails on
        // opening, which gives a good run followed by a bad one.
        std::filesystem::copy_file(std::string(DATA_DIR) + "/camm200.TOV", images.file("camm200.TOV"));
        DemoSession s(which, images.path() + "/");
        // Set up before the first click, so the single message counted at the end also shows that
        // the first run raised none.
        ModalRecorder modals;
        s.dialog->click(id_run);
        ASSERT_EQ(s.starts.lines.size(), viewers_per_run(which));
        // The read-out must hold something here, or the check for an empty one below would pass
        // without anything being cleared.
        EXPECT_NE(s.dialog->text(quality_readout), "");
        s.dialog->click(zone_button);  // an image that is not there
        s.dialog->click(id_run);
        ASSERT_EQ(modals.shown.size(), 1u);
        EXPECT_EQ(modals.shown[0].message, "Can't open input file.");
        EXPECT_EQ(s.dialog->text(quality_readout), "") << "the figures of the run before stayed";
    }
}

// Gives bare names in no particular order, subdirectories included, so callers take element 0 only
// after checking that there is exactly one. TempDir's file() turns a name back into a path.
std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    return names;
}

TEST(StillDemoDialogs, OtherTakesAPictureOfTheUsersOwnUntilAnotherImageIsClicked) {
    OwnPng own;
    for (Demo which : {Demo::pcm, Demo::dpcm, Demo::subsample, Demo::dct, Demo::jpeg, Demo::subband, Demo::lomvisal}) {
        SCOPED_TRACE(int(which));
        DemoSession s(which);
        // Stands in for the file dialog: its path is the next answer, and an empty optional means
        // the user cancelled.
        ChooserAnswer chooser;
        EXPECT_EQ(s.dialog->text(label_of(other_image_button)), "Other…");
        chooser.path = std::nullopt;  // cancelled: the choice stays
        s.dialog->click(other_image_button);
        // The chosen image is the one whose label is enabled, so these checks read the current
        // choice from the labels.
        EXPECT_TRUE(s.dialog->enabled(label_of(first_image_button)));
        chooser.path = own.path;
        s.dialog->click(other_image_button);
        EXPECT_EQ(s.dialog->text(label_of(other_image_button)), "my photo");
        EXPECT_TRUE(s.dialog->enabled(label_of(other_image_button)));
        EXPECT_FALSE(s.dialog->enabled(label_of(first_image_button)));
        ASSERT_EQ(files_in(s.temp.path()).size(), 1u) << "the grey copy in the temporary directory";
        // The path is kept because it is needed again after the choice changes, to see that the
        // file has gone.
        const std::string copy = s.temp.file(files_in(s.temp.path())[0]);
        auto copied = load_tov_image(copy);
        ASSERT_TRUE(copied) << copied.error();
        EXPECT_EQ(copied->pixels, own.grey);
        EXPECT_EQ(copied->size.columns, 40);

        s.dialog->click(id_run);
        // The second run adds its lines to the first's, so the loop below checks the viewers of
        // both runs.
        s.dialog->click(id_run);  // it stays chosen
        ASSERT_FALSE(s.starts.lines.empty());
        for (const std::string& line : s.starts.lines) {
            // A blank in the caption travels as a tilde on the command line, and rfind from
            // position 0 tests that the caption starts with the name.
            EXPECT_EQ(viewer_caption_of(line).rfind("my~photo", 0), 0u) << line;
            // Only DPCM's first viewer has to say that the predictor was fitted. The match is by
            // text, so a line of the second run that reads the same is checked as well.
            if (which == Demo::dpcm && line == s.starts.lines[0]) {
                EXPECT_NE(viewer_caption_of(line).find("~fitted"), std::string::npos) << "it has no table row";
            }
            auto result = load_tov_image(viewer_file_of(line));
            ASSERT_TRUE(result);
            if (viewer_caption_of(line).find("CODEBOOK") != std::string::npos) continue;  // a size of its own
            EXPECT_EQ(result->size.columns, 40);
            EXPECT_EQ(result->size.rows, 30);
        }
        if (which == Demo::pcm) {
            EXPECT_EQ(load_tov_image(viewer_file_of(s.starts.lines[0]))->pixels, own.grey)
                << "PCM without a group passes the picture through";
        }

        s.dialog->click(zone_button);
        EXPECT_FALSE(file_exists(copy)) << "the copy goes with the choice";
        EXPECT_EQ(s.dialog->text(label_of(other_image_button)), "Other…");
        EXPECT_TRUE(s.dialog->enabled(label_of(zone_button)));
        if (which == Demo::dpcm) {
            // Choosing a picture of one's own turns fitting on, and it has to go off again here,
            // or the test image would be coded with a fitted predictor instead of its table row.
            EXPECT_EQ(s.demo->value("fit"), 0.0) << "a test image has its table row again";
        }
    }
}

TEST(StillDemoDialogs, OtherRefusesWhatCannotBeReadAndTheCopyGoesWithTheDialog) {
    TempDir dir;
    // The name ends in .png but the content is plain text, so the refusal has to come from reading
    // the file and not from its name.
    write_text(dir.file("notes.png"), "not a picture");
    OwnPng own;
    DemoSession s(Demo::pcm);
    ChooserAnswer chooser;
    ModalRecorder modals;
    chooser.path = dir.file("notes.png");
    s.dialog->click(other_image_button);
    ASSERT_EQ(modals.shown.size(), 1u);
    EXPECT_EQ(modals.shown[0].title, dir.file("notes.png"));
    EXPECT_EQ(modals.shown[0].message.rfind("Can't use this picture: ", 0), 0u) << modals.shown[0].message;
    // The reason's wording is left open; the message only has to be longer than its fixed
    // beginning.
    EXPECT_GT(modals.shown[0].message.size(), std::string("Can't use this picture: ").size()) << "it says why";
    EXPECT_TRUE(s.dialog->enabled(label_of(first_image_button))) << "the choice stays";
    EXPECT_EQ(s.dialog->text(label_of(other_image_button)), "Other…");
    EXPECT_TRUE(files_in(s.temp.path()).empty());

    // The same session then takes a good picture, which shows that a refusal leaves the button
    // working.
    chooser.path = own.path;
    s.dialog->click(other_image_button);
    EXPECT_EQ(files_in(s.temp.path()).size(), 1u);
    s.dialog->click(id_close);
    EXPECT_TRUE(files_in(s.temp.path()).empty()) << "Close removes the copy";
}

// A picture that is not a regular file is refused at once with what it is
// (a FIFO froze the demo), and a fault in reaching one says the system's
// reason; the choice stays as it was and nothing is left in the temporary
// directory.
TEST(StillDemoDialogs, OtherRefusesWhatIsNotARegularFileAtOnce) {
    TempDir dir;
    const std::string fifo = dir.file("photo.png"), fifo_tov = dir.file("photo.TOV");
    // Opening a FIFO to read waits for a writer, and none comes here. A demo that opens the file
    // before looking at its type would hang the test rather than fail it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(fifo_tov.c_str(), 0644), 0);
    // A link to an endless device: the expected message names the device, so the check has to
    // follow the link.
    std::filesystem::create_symlink("/dev/zero", dir.file("zero.jpg"));
    std::filesystem::create_directory(dir.file("folder.png"));
    // This one is a regular file, so it passes the check of its type and fails on its length: 100
    // bytes are fewer than the 512 of the header.
    write_bytes(dir.file("short.TOV"), std::vector<std::uint8_t>(100, 7));
    const std::pair<std::string, std::string> cases[] = {
        {fifo, fifo + ": it is a FIFO"},
        {fifo_tov, fifo_tov + ": it is a FIFO"},
        {dir.file("zero.jpg"), dir.file("zero.jpg") + ": it is a device"},
        {dir.file("folder.png"), dir.file("folder.png") + ": it is a directory"},
        {dir.file("short.TOV"), dir.file("short.TOV") + ": cannot open it: it is shorter than the 512-byte TOV header"},
        {dir.file("none.png"), dir.file("none.png") + ": cannot open it: No such file or directory"},
    };
    // One session serves every case, so each refusal also has to leave the dialog fit for the
    // next.
    DemoSession s(Demo::pcm);
    ChooserAnswer chooser;
    for (const auto& [path, why] : cases) {
        SCOPED_TRACE(path);
        // A new recorder for each path keeps the count of one message to this case alone.
        ModalRecorder modals;
        chooser.path = path;
        s.dialog->click(other_image_button);
        ASSERT_EQ(modals.shown.size(), 1u);
        EXPECT_EQ(modals.shown[0].title, path);
        EXPECT_EQ(modals.shown[0].message, "Can't use this picture: " + why);
        EXPECT_TRUE(s.dialog->enabled(label_of(first_image_button))) << "the choice stays";
        EXPECT_TRUE(files_in(s.temp.path()).empty());
    }
}

// The demos that show an error image on request, a group that makes errors
// (3-bit quantisation; subsampling by 2) and tovtool's command for the same.
struct ErrorImageCase {
    Demo demo;
    // The check box that asks for the error image, and the one that switches on the group whose
    // coding makes the errors.
    int error_box, group_box;
    // The command and its options only; the program's path and the file names are added in the
    // test.
    std::vector<std::string> tool;
};

// The tool's options must equal the settings the dialog has when the group is just switched on,
// since the files of both are compared byte by byte.
const ErrorImageCase error_image_cases[] = {
    {Demo::pcm, pcm_ids::error_image_box, pcm_ids::quantisation_box, {"pcm", "--bits", "3"}},
    {Demo::subsample, subsample_ids::error_image_box, subsample_ids::subsample_box, {"subsample", "--factor", "2"}},
};

TEST(StillDemoDialogs, ShowErrorImageAddsASecondViewerOfFiveTimesTheErrorAboutMidGrey) {
    const auto input = load_tov_image(std::string(DATA_DIR) + "/camm200.TOV");
    ASSERT_TRUE(input);
    for (const ErrorImageCase& c : error_image_cases) {
        SCOPED_TRACE(int(c.demo));
        DemoSession s(c.demo);
        EXPECT_FALSE(s.dialog->checked(c.error_box)) << "clear at start";
        EXPECT_TRUE(s.dialog->enabled(c.error_box));
        // Without the group PCM returns its input, and the error image would be an even 128 with
        // nothing to test.
        s.dialog->click(c.group_box);
        s.dialog->click(c.error_box);
        s.dialog->click(id_run);
        ASSERT_EQ(s.starts.lines.size(), 2u);
        const std::string temp = s.temp.path() + "/";
        // Compared whole, so a change of caption, position or file name shows up here. The result
        // is written as .AAA and its error image as .AAB.
        EXPECT_EQ(s.starts.lines[1],
                  "/opt/demo/Tov_View -caption Camman;~Error~[*5] -xy 590 10 " + temp + "Pavex_AA.AAB");
        EXPECT_EQ(viewer_file_of(s.starts.lines[0]), temp + "Pavex_AA.AAA");
        EXPECT_EQ(viewer_caption_of(s.starts.lines[0]).find("Error"), std::string::npos);
        auto result = load_tov_image(viewer_file_of(s.starts.lines[0]));
        auto error = load_tov_image(viewer_file_of(s.starts.lines[1]));
        ASSERT_TRUE(result && error);
        // The error image carries the input's header unchanged.
        EXPECT_EQ(error->header, input->header);
        ASSERT_EQ(error->pixels.size(), input->pixels.size());
        bool clamped_white = false;
        // Counted rather than expected pixel by pixel, so a wrong formula gives one failure and
        // not thousands.
        std::size_t mismatches = 0;
        for (std::size_t i = 0; i < input->pixels.size(); ++i) {
            // No error gives 128. A pixel coded as 110 instead of 100 gives 5 * 10 + 128 = 178,
            // and one coded as 126 gives 258, which clamps to 255. Errors beyond 25 either way
            // therefore look alike.
            const int e = 5 * (int(result->pixels[i]) - int(input->pixels[i])) + 128;
            mismatches += error->pixels[i] != std::clamp(e, 0, 255);
            clamped_white |= e > 255;
        }
        EXPECT_EQ(mismatches, 0u);
        EXPECT_NE(result->pixels, input->pixels) << "a run with errors to show";
        if (c.demo == Demo::subsample) {
            EXPECT_TRUE(clamped_white) << "the camera man's edges clamp";
        }

        // tovtool writes the same two files.
        std::vector<std::string> tool = c.tool;
        tool.insert(tool.begin(), std::string(BIN_DIR) + "/tovtool");
        TempDir out;
        // The input comes after the options and the output last.
        tool.insert(tool.end(),
                    {"--error-image", out.file("e.TOV"), std::string(DATA_DIR) + "/camm200.TOV", out.file("o.TOV")});
        const auto made = run_process(tool);
        ASSERT_EQ(made.status, 0) << made.err;
        EXPECT_EQ(read_bytes(out.file("o.TOV")), read_bytes(viewer_file_of(s.starts.lines[0])));
        EXPECT_EQ(read_bytes(out.file("e.TOV")), read_bytes(viewer_file_of(s.starts.lines[1])));

        s.dialog->click(c.error_box);  // cleared: one viewer per run again
        s.dialog->click(id_run);
        // Two lines from the first run and one from this one.
        EXPECT_EQ(s.starts.lines.size(), 3u);
    }
}

}  // namespace

// The curves button sits in the strip between the shade line and the bottom
// row, clear of every other control, the two-line read-outs included.
TEST(StillDemoDialogs, EachHasTheCurvesButtonClearOfTheOtherControls) {
    for (Demo which : {Demo::pcm, Demo::dpcm, Demo::subsample, Demo::dct, Demo::jpeg, Demo::subband, Demo::lomvisal}) {
        SCOPED_TRACE(int(which));
        DemoSession s(which);
        ASSERT_TRUE(s.dialog->has_control(curves_button));
        EXPECT_TRUE(s.dialog->enabled(curves_button));
        const auto& controls = s.dialog->layout().controls;
        // The assertion on has_control above ensures that the search finds something, so the
        // iterator can be dereferenced.
        const auto button = std::find_if(controls.begin(), controls.end(),
                                         [](const ControlSpec& c) { return c.id == curves_button; });
        const Box box{button->x, button->y, button->width, button->height};
        // The button is left out by address and not by id, so another control with the same id
        // would still be tested for overlap.
        for (const ControlSpec& other : controls)
            if (&other != &*button) {
                EXPECT_FALSE(box.overlaps({other.x, other.y, other.width, other.height})) << other.text;
            }
    }
}

namespace {

// The result only views the pixels, so the image must outlive it; the name is moved in.
NamedPicture rd_image_of(const TovImage& image, std::string name) { return {image.view(), std::move(name)}; }

// The frame of whichever demo the session holds.
struct FrameAccess {
    const DemoSession& session;
    explicit FrameAccess(const DemoSession& s) : session(s) {}
    // Asks the frame at each call. After another image is chosen the window has to be fetched
    // again rather than kept from before.
    RdPlotWindow* plot() const { return session.demo->frame().curves_plot(); }
};

// The reference for the plot: the same technique on the same image, computed by the library with
// default options and no dialog.
RdCurveSet curves_on(const CoderDescriptor& technique, const std::string& base_name) {
    const TovImage image = *load_tov_image(std::string(DATA_DIR) + "/" + base_name + ".TOV");
    return *rd_curves(technique, rd_image_of(image, base_name), {});
}

}  // namespace

// PCM without dither or channel errors codes as the curves do, so the run's
// mark is exactly the curve's point of its bit rate.
TEST(StillDemoCurves, ThePlotShowsTheChosenImagesCurvesMarkedAtTheLastRun) {
    DemoSession s(Demo::pcm);
    s.dialog->click(pcm_ids::quantisation_box);  // 3 bits
    s.dialog->click(id_run);
    s.dialog->click(curves_button);
    FrameAccess frame(s);
    RdPlotWindow* plot = frame.plot();
    ASSERT_NE(plot, nullptr);
    // The curves are not ready when the click returns, so this wait has to come before curves() is
    // read.
    plot->wait_for_curves();
    ASSERT_NE(plot->curves(), nullptr);
    const RdCurveSet expected = curves_on(pcm_coder, "camm200");
    expect_same_curves(*plot->curves(), expected);
    ASSERT_TRUE(plot->current());
    // The points start at 1 bit, so index 2 is the run at 3 bits and index 3 the one at 4 bits
    // below.
    expect_same_point(plot->current()->point, expected.curves[0].points[2]);
    const Box area = available_area(s.widget()), placed = frame_box(plot->widget());
    EXPECT_TRUE(placed.x >= area.x && placed.y >= area.y && placed.right() <= area.right() &&
                placed.bottom() <= area.bottom())
        << "inside the screen";

    s.dialog->send_scroll(pcm_ids::bit_rate_bar, ScrollCode::line_right);  // 4 bits
    s.dialog->click(id_run);
    ASSERT_EQ(frame.plot(), plot) << "the same window follows the runs";
    expect_same_point(plot->current()->point, expected.curves[0].points[3]);
    s.dialog->click(curves_button);
    EXPECT_EQ(frame.plot(), plot) << "clicked again, it is raised, not recomputed";

    s.dialog->click(zone_button);
    RdPlotWindow* zone = frame.plot();
    ASSERT_NE(zone, nullptr) << "the plot follows the chosen image";
    zone->wait_for_curves();
    ASSERT_NE(zone->curves(), nullptr);
    expect_same_curves(*zone->curves(), curves_on(pcm_coder, "zone200"));
    // The mark belongs to a run of the image shown, so the PCM runs of camm200 must not leave
    // theirs on the zone plate's curves.
    EXPECT_FALSE(zone->current()) << "no run of this image yet";

    bool closed = false;
    // The window reports its own end through a flag, as the pointer must not be used once the
    // dialog has closed.
    zone->on_destroyed([&] { closed = true; });
    s.dialog->click(id_close);
    EXPECT_TRUE(closed) << "closing the dialog closes the plot";
}

// A picture of the user's own has no row in DPCM's tables: its curves fit the
// predictor to it, as the DPCM demo's runs do.
TEST(StillDemoCurves, APictureOfOnesOwnGetsItsCurvesToo) {
    OwnPng own;
    for (Demo which : {Demo::dpcm, Demo::subsample}) {
        SCOPED_TRACE(int(which));
        DemoSession s(which);
        ChooserAnswer chooser;
        chooser.path = own.path;
        s.dialog->click(other_image_button);
        s.dialog->click(curves_button);
        FrameAccess frame(s);
        ASSERT_NE(frame.plot(), nullptr);
        frame.plot()->wait_for_curves();
        ASSERT_NE(frame.plot()->curves(), nullptr);
        // The name must be the one the dialog shows, and the view needs own to stay alive.
        const NamedPicture image{{own.grey, 40, 30}, "my photo"};
        RdOptions options;
        options.dpcm_fit = true;
        const CoderDescriptor& technique = which == Demo::dpcm ? dpcm_coder : subsample_coder;
        expect_same_curves(*frame.plot()->curves(), *rd_curves(technique, image, options));
        // The run comes after the plot was opened, so the mark has to reach a window that is
        // already there.
        s.dialog->click(id_run);
        ASSERT_TRUE(frame.plot()->current());
        if (which == Demo::subsample) {  // the mark lies on the curves' rate for its factor
            const RdPoint& mark = frame.plot()->current()->point;
            // Subsampling by n keeps one 8-bit sample of every n * n, so a factor of 2 gives 8 / 4
            // = 2 bits per pixel.
            EXPECT_EQ(mark.bits_per_pixel, 8.0 / double(mark.parameter * mark.parameter));
        }
    }
}
