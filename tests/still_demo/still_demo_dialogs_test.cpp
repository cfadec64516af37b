// What every still demo's dialog does alike, tried on each row of
// still_demo_cases: it opens as its row says, its bars step over their
// choices, its check boxes grey what they switch, a run opens a viewer per
// result picture with the coder's pictures and the read-out, and a run that
// fails says why and leaves nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <filesystem>

#include "help.h"
#include "memory_seam.h"
#include "process.h"
#include "still_demo_cases.h"

namespace {

// The texts go into the command line right after -xy. Viewer k takes entry k % 4, so a fifth
// viewer (k = 4) lands on the first place again.
const char* const viewer_places[] = {"380 10", "590 10", "380 240", "590 240"};

// The command line of a session's k-th viewer.
std::string viewer_line(const DemoSession& s, const std::string& caption, std::size_t k) {
    // Place and file letter run differently: the place wraps after four, the letter goes on. For k
    // = 0 the file is Pavex_AA.AAA at "380 10", for k = 4 it is Pavex_AA.AAE at the same place.
    return "/opt/demo/Tov_View -caption " + caption + " -xy " + viewer_places[k % 4] + " " + s.temp.path() +
           "/Pavex_AA.AA" + char('A' + k);
}

// The id has to belong to a control of the layout, because the search result is dereferenced
// without a test for the end.
ControlKind kind_of(const Dialog& dialog, int id) {
    const auto& controls = dialog.layout().controls;
    return std::ranges::find_if(controls, [id](const ControlSpec& c) { return c.id == id; })->kind;
}

TEST(StillDemoDialogs, OpenAsTheirRowsSay) {
    for (const StillDemoCase& c : still_demo_cases()) {
        SCOPED_TRACE(c.title);
        DemoSession s(c.demo);
        EXPECT_EQ(s.dialog->layout().caption, c.title);
        // This reads the image labels, not the buttons: the label of the chosen image is enabled
        // and the others are greyed, and the choice at open is Camman.
        for (const ImageChoice& image : still_images)
            EXPECT_EQ(s.dialog->enabled(label_of(image.button)), image.button == camman_button) << image.label;
        for (const BarCase& bar : c.bars) {
            EXPECT_EQ(s.dialog->scroll_range(bar.bar), std::make_pair(0, bar.last)) << bar.bar;
            EXPECT_EQ(s.dialog->scroll_position(bar.bar), bar.start) << bar.bar;
            EXPECT_EQ(s.dialog->text(bar.text), bar.label(bar.start)) << bar.bar;
            EXPECT_EQ(s.dialog->enabled(bar.bar), bar.enabled) << bar.bar;
            EXPECT_EQ(s.dialog->enabled(bar.text), bar.enabled) << bar.bar;
        }
        for (const ButtonCase& button : c.buttons) EXPECT_EQ(s.dialog->checked(button.id), button.checked) << button.id;
        // A button that no switch lists must be enabled. One that is listed must match its box as
        // the dialog shows it now, so a row need not say separately which buttons open greyed.
        for (const ButtonCase& button : c.buttons) {
            bool usable = true;  // unless a clear check box greys it
            for (const SwitchCase& group : c.switches)
                if (std::ranges::count(group.members, button.id)) usable = s.dialog->checked(group.box);
            EXPECT_EQ(s.dialog->enabled(button.id), usable) << button.id;
        }
        for (const auto& [key, value] : c.start_values) EXPECT_EQ(s.demo->value(key), value) << key;
        EXPECT_EQ(s.dialog->text(quality_readout), "") << "no figures before the first run";
        EXPECT_EQ(s.dialog->tooltip(quality_readout), "");
        EXPECT_TRUE(s.demo->kept_file().empty());
    }
}

// Every bar from its start: the ends hold it, a line is one step, a page two,
// the thumb puts it anywhere; each position shows its label.
TEST(StillDemoDialogs, EveryBarStepsOverItsChoicesAndShowsTheirLabels) {
    for (const StillDemoCase& c : still_demo_cases())
        for (const BarCase& bar : c.bars) {
            SCOPED_TRACE(testing::Message() << c.title << ", bar " << bar.bar);
            // A new session for each bar, since a bar's label function holds only while the other
            // rows stand at their start.
            DemoSession s(c.demo);
            // One click turns a group on only if its box opens clear. Bars that open greyed are in
            // use from here on.
            for (const SwitchCase& group : c.switches) s.dialog->click(group.box);  // every group on
            const int last = bar.last;
            // The moves need four positions: a page right from 1 must reach 3, and the walk ends
            // at last - 3. With last = 3 the positions are 0, 0, 1, 3, 2, 1, 3, 3, 1, 0, 0.
            ASSERT_GE(last, 3);
            // One connected walk: each position follows from the one before it, so rows cannot be
            // reordered or dropped singly. The thumb number is given for the two thumb codes and
            // is 0 for the rest.
            const struct {
                ScrollCode code;
                int thumb, position;
            } moves[] = {
                {ScrollCode::top, 0, 0},           {ScrollCode::line_left, 0, 0},      {ScrollCode::line_right, 0, 1},
                {ScrollCode::page_right, 0, 3},    {ScrollCode::thumb_track, 2, 2},    {ScrollCode::thumb_position, 1, 1},
                {ScrollCode::bottom, 0, last},     {ScrollCode::page_right, 0, last},  {ScrollCode::page_left, 0, last - 2},
                {ScrollCode::line_left, 0, last - 3}, {ScrollCode::end_scroll, 0, last - 3},
            };
            for (const auto& move : moves) {
                s.dialog->send_scroll(bar.bar, move.code, move.thumb);
                EXPECT_EQ(s.dialog->scroll_position(bar.bar), move.position) << "code " << int(move.code);
                EXPECT_EQ(s.dialog->text(bar.text), bar.label(move.position)) << "code " << int(move.code);
                // Moving a bar leaves its own range alone, even where it sets the range of
                // another, as the subband level count does for the zeroed levels.
                EXPECT_EQ(s.dialog->scroll_range(bar.bar), std::make_pair(0, last));
            }
            EXPECT_TRUE(s.starts.lines.empty());
        }
}

// A check box's controls are usable exactly while it is checked, and what was
// chosen with them stays while they are greyed.
TEST(StillDemoDialogs, ACheckBoxGreysWhatItSwitchesAndItsChoicesStay) {
    for (const StillDemoCase& c : still_demo_cases())
        for (const SwitchCase& group : c.switches) {
            SCOPED_TRACE(testing::Message() << c.title << ", box " << group.box);
            DemoSession s(c.demo);
            s.dialog->click(group.box);
            ASSERT_TRUE(s.dialog->checked(group.box));
            // Stays -1 when the group has no radio button, and then nothing is clicked below.
            int last_button = -1;
            for (int member : group.members) {
                EXPECT_TRUE(s.dialog->enabled(member)) << member;
                // Moving off the start makes the later comparison tell a kept choice from one that
                // was reset to its opening value.
                if (kind_of(*s.dialog, member) == ControlKind::scroll_bar) s.dialog->send_scroll(member, ScrollCode::line_right);
                if (kind_of(*s.dialog, member) == ControlKind::radio_button) last_button = member;
            }
            if (last_button >= 0) s.dialog->click(last_button);
            // One string per member: its text, a star if checked, and the position if it is a bar.
            // A bar with no text at position 4 gives "4", a checked button labelled X gives "X*".
            const auto state = [&] {
                std::vector<std::string> shown;
                for (int member : group.members)
                    shown.push_back(s.dialog->text(member) + (s.dialog->checked(member) ? "*" : "") +
                                    (kind_of(*s.dialog, member) == ControlKind::scroll_bar
                                         ? std::to_string(s.dialog->scroll_position(member))
                                         : ""));
                return shown;
            };
            const std::vector<std::string> chosen = state();
            // The second click clears the box and the third, below, checks it again. The state
            // must equal the one taken before in both cases.
            s.dialog->click(group.box);
            for (int member : group.members) EXPECT_FALSE(s.dialog->enabled(member)) << member;
            EXPECT_EQ(state(), chosen) << "greyed";
            s.dialog->click(group.box);
            for (int member : group.members) EXPECT_TRUE(s.dialog->enabled(member)) << member;
            EXPECT_EQ(state(), chosen) << "back again";
        }
}

// The viewers' command lines, the coder's pictures in the input's header (a
// picture of another size with its own), the read-out, and the kept file.
TEST(StillDemoDialogs, ARunOpensAViewerPerPictureWithTheCodersResults) {
    for (const StillDemoCase& c : still_demo_cases())
        for (const RunCase& run : c.runs) {
            SCOPED_TRACE(testing::Message() << c.title << ": " << run.what);
            DemoSession s(c.demo);
            const ModalRecorder boxes;  // none, and none left waiting for a user
            run.set(*s.dialog);
            // The reference below codes with the row's values, so the dialog must hold the same
            // ones or the pictures would differ for the wrong reason.
            for (const auto& [key, value] : run.values) EXPECT_EQ(s.demo->value(key), value) << key;
            s.dialog->click(id_run);
            // The message is built only when the check fails, so front() is not reached on an
            // empty list.
            EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().message;
            // Has to stop the test on a mismatch, as the loops below index the lines by caption
            // number.
            ASSERT_EQ(s.starts.lines.size(), run.captions.size());
            for (std::size_t k = 0; k < run.captions.size(); ++k)
                EXPECT_EQ(s.starts.lines[k], viewer_line(s, run.captions[k], k));
            const TovImage input = test_image(run.base_name);
            const auto expected =
                c.reference(input, run.base_name, [&](std::string_view key) { return value_in(run.values, key); });
            // Captions, values and command lines have been checked by now; just the comparison
            // with foreseen pictures, read-out and kept file is left out.
            if (!expected) continue;  // a channel with errors
            ASSERT_EQ(expected->pictures.size(), run.captions.size());
            for (std::size_t k = 0; k < expected->pictures.size(); ++k) {
                // The path is taken from the viewer's own command line, so what is compared is the
                // file that viewer was told to show.
                const auto result = load_tov_image(viewer_file_of(s.starts.lines[k]));
                ASSERT_TRUE(result) << k;
                const ExpectedPicture& picture = expected->pictures[k];
                EXPECT_EQ(result->pixels, picture.pixels) << k;
                EXPECT_EQ(std::make_pair(result->size.columns, result->size.rows),
                          std::make_pair(picture.size.columns, picture.size.rows))
                    << k;
                EXPECT_EQ(result->header, tov_header_with_size(input.header, picture.size)) << k;
            }
            const std::string readout = s.dialog->text(quality_readout);
            EXPECT_EQ(readout, expected->readout);
            // Single words are looked for in the plain text, while the comparison above takes the
            // read-out exactly as the label holds it.
            for (const std::string& words : expected->words)
                EXPECT_NE(plain_text(readout).find(words), std::string::npos) << words << " | " << readout;
            for (const std::string& words : expected->absent_words)
                EXPECT_EQ(plain_text(readout).find(words), std::string::npos) << words << " | " << readout;
            EXPECT_TRUE(label_shows_whole(*s.dialog, readout)) << readout << " is cut";
            if (expected->kept_file) {
                // The kept file is named after the run's first result file, with .jpg added to the
                // full name.
                EXPECT_EQ(s.demo->kept_file(), s.temp.file("Pavex_AA.AAA.jpg"));
                EXPECT_EQ(read_bytes(s.demo->kept_file()), *expected->kept_file);
                EXPECT_EQ(s.dialog->tooltip(quality_readout), s.demo->kept_file()) << "the read-out names it";
            } else {
                EXPECT_TRUE(s.demo->kept_file().empty());
                EXPECT_EQ(s.dialog->tooltip(quality_readout), "");
            }
        }
}

// The read-out's quality is tovtool compare's for the same two files.
TEST(StillDemoDialogs, TheReadOutAgreesWithTovtoolCompare) {
    for (const StillDemoCase& c : still_demo_cases()) {
        // The second run of the row; at() throws when a row has fewer than two, which fails the
        // test.
        const RunCase& run = c.runs.at(1);
        SCOPED_TRACE(testing::Message() << c.title << ": " << run.what);
        DemoSession s(c.demo);
        const ModalRecorder boxes;
        run.set(*s.dialog);
        s.dialog->click(id_run);
        ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().message;
        ASSERT_FALSE(s.starts.lines.empty());
        const std::string readout = plain_text(s.dialog->text(quality_readout));
        // The original goes first and the file of the first viewer second, so the figures compared
        // are those of the first result picture.
        auto compared = run_process({std::string(BIN_DIR) + "/tovtool", "compare",
                                     std::string(DATA_DIR) + "/" + run.base_name + ".TOV",
                                     viewer_file_of(s.starts.lines.front())});
        ASSERT_EQ(compared.status, 0) << compared.err;
        const auto psnr_at = compared.out.find("PSNR");
        ASSERT_NE(psnr_at, std::string::npos) << compared.out;
        // Cuts from "PSNR" through the next " dB", whose three characters are the + 3. In a text
        // beginning "PSNR 32.10 dB", " dB" is found at 10 and the length is 13.
        const std::string psnr = compared.out.substr(psnr_at, compared.out.find(" dB", psnr_at) + 3 - psnr_at);
        EXPECT_NE(readout.find(psnr), std::string::npos) << readout << " | " << compared.out;
        const auto ssim_at = compared.out.find("SSIM ");
        ASSERT_NE(ssim_at, std::string::npos) << compared.out;
        // Eleven characters are "SSIM " and the six after it, such as 0.9876.
        EXPECT_NE(readout.find(compared.out.substr(ssim_at, 11)), std::string::npos) << readout << " | " << compared.out;
        // Searching backwards from position 0 can match only at the very start, so this asks that
        // the read-out begins with "MSE ".
        EXPECT_EQ(readout.rfind("MSE ", 0), 0u) << readout;
    }
}

// Runs open their viewers at the next of the four places each, whatever
// the run, and every result file has a name of its own.
TEST(StillDemoDialogs, RunsOpenTheirViewersAtTheFourPlacesInTurn) {
    for (const StillDemoCase& c : still_demo_cases()) {
        SCOPED_TRACE(c.title);
        DemoSession s(c.demo);
        const ModalRecorder boxes;
        s.dialog->click(astronaut_button);
        const std::vector<std::string>& captions = c.runs.front().captions;  // of Camman at start
        // Five viewers are the fewest that show the places starting over. A demo with one picture
        // needs five runs for that, one with three gets there in two, with six viewers.
        for (int run = 0; run < 5 && s.starts.lines.size() < 5; ++run) s.dialog->click(id_run);
        ASSERT_GE(s.starts.lines.size(), 5u);
        for (std::size_t k = 0; k < s.starts.lines.size(); ++k) {
            // The captions repeat with each run: with three pictures, viewer 4 has caption 1. The
            // leading "Camman" is cut off and the chosen image's name put in its place, so the
            // row's first run must be one of Camman.
            const std::string caption = "Astronaut" + captions[k % captions.size()].substr(std::string("Camman").size());
            EXPECT_EQ(s.starts.lines[k], viewer_line(s, caption, k));
        }
    }
}

TEST(StillDemoDialogs, AMissingImageStartsNoViewerAndLeavesNoFigures) {
    for (const StillDemoCase& c : still_demo_cases()) {
        SCOPED_TRACE(c.title);
        TempDir empty;
        // The images are looked for in an empty directory; the slash is needed because the file
        // name is joined straight on to it.
        DemoSession s(c.demo, empty.path() + "/");
        ModalRecorder modals;
        s.dialog->click(cat_button);
        s.dialog->click(id_run);
        ASSERT_EQ(modals.shown.size(), 1u);
        EXPECT_EQ(modals.shown[0].title, empty.path() + "/baboon.TOV");
        EXPECT_EQ(modals.shown[0].message, "Can't open input file.");
        EXPECT_TRUE(s.starts.lines.empty());
        EXPECT_EQ(s.dialog->text(quality_readout), "");
        EXPECT_EQ(s.dialog->tooltip(quality_readout), "");
        EXPECT_TRUE(std::filesystem::is_empty(s.temp.path())) << "no result left behind";
    }
}

TEST(StillDemoDialogs, AnUnwritableTemporaryDirectoryStartsNoViewer) {
    for (const StillDemoCase& c : still_demo_cases()) {
        SCOPED_TRACE(c.title);
        TempDir temp;
        StartRecorder starts;
        ModalRecorder modals;
        // Built by hand because the temporary directory must be one that was never created. The
        // demo is declared before the dialog and so outlives it.
        const auto demo = make_still_demo(c.demo, {"/opt/demo/", std::string(DATA_DIR) + "/", temp.path() + "/missing/", "", ""});
        auto dialog = open_dialog(demo->layout(), demo->procedure());
        dialog->click(id_run);
        ASSERT_EQ(modals.shown.size(), 1u);
        EXPECT_EQ(modals.shown[0].title, temp.path() + "/missing/Pavex_AA.AAA");
        EXPECT_EQ(modals.shown[0].message, "Can't open output file.");
        EXPECT_TRUE(starts.lines.empty());
        EXPECT_EQ(dialog->text(quality_readout), "");
    }
}

// Room for the input but not for the coder: the memory box, no viewer, no
// result left, and the next run with room succeeds.
TEST(StillDemoDialogs, NoRoomForTheCoderShowsTheMemoryBoxAndRunsAgainLater) {
    for (const StillDemoCase& c : still_demo_cases()) {
        if (!c.no_room_for_the_coder) continue;
        SCOPED_TRACE(c.title);
        DemoSession s(c.demo);
        ModalRecorder modals;
        // The limit is set after the dialog has opened and lifted right after the click, so it
        // bears on the run alone.
        set_memory_limit(*c.no_room_for_the_coder);
        s.dialog->click(id_run);
        set_memory_limit(std::nullopt);
        ASSERT_EQ(modals.shown.size(), 1u);
        EXPECT_EQ(modals.shown[0].message, "GlobalAllocPtr failed.");
        EXPECT_TRUE(s.starts.lines.empty());
        EXPECT_TRUE(std::filesystem::is_empty(s.temp.path())) << "no result left behind";
        EXPECT_EQ(s.dialog->text(quality_readout), "");
        s.dialog->click(id_run);
        // The count is that of one run, since the failed one started no viewer in the same
        // session.
        EXPECT_EQ(s.starts.lines.size(), c.runs.front().captions.size());
    }
}

TEST(StillDemoDialogs, HelpShowsTheirTopicAndCloseReleasesIt) {
    for (const StillDemoCase& c : still_demo_cases()) {
        SCOPED_TRACE(c.title);
        // The list of requests outlasts a session, so it is emptied before and after each row;
        // otherwise the exact comparison would see those of the row before.
        clear_help_requests();
        {
            // The inner block destroys the session before the requests are read, so they cover its
            // whole life.
            DemoSession s(c.demo);
            s.dialog->click(id_help);
            s.dialog->click(id_close);
            EXPECT_TRUE(s.dialog->ended());
        }
        EXPECT_EQ(help_requests(), (std::vector<std::string>{"topic " + std::to_string(c.help_topic), "quit"}));
        shut_down_help();
        clear_help_requests();
    }
}

// The run shows the wait cursor until its last viewer has started.
TEST(StillDemoDialogs, TheRunShowsTheWaitCursor) {
    for (const StillDemoCase& c : still_demo_cases()) {
        SCOPED_TRACE(c.title);
        DemoSession s(c.demo);
        std::vector<bool> waiting;
        // Samples the cursor at the moment each viewer starts and reports success, so that the run
        // goes on to the next one.
        set_process_starter([&](std::string_view) {
            // overrideCursor() is null while no override is set, hence the test before the shape
            // is read.
            waiting.push_back(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
            return true;
        });
        s.dialog->click(id_run);
        // The starter refers to the local vector, so it has to be replaced before that goes out of
        // scope.
        set_process_starter({});
        // Equal only if there is one entry per viewer and each is true, so a cursor restored
        // before the last start would show as a false.
        EXPECT_EQ(waiting, std::vector<bool>(c.runs.front().captions.size(), true));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "restored";
    }
}

}  // namespace
