// The motion demo's dialog and run driven headless, on small sequences made
// in the test, and the program as a process.
#include "motion_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "gui_support.h"
#include "help.h"
#include "motion_step.h"
#include "motion_session.h"
#include "test_support.h"

namespace {

using namespace motion_ids;

// Pins the state before any click: trevor, brute force, 8 x 8 blocks, displacement 8 and end image
// 5. Later tests start from these defaults without setting them.
TEST(MotionDialog, StartsWithTheInitialChoices) {
    MotionSession s;
    MotionDialog demo(s.config_path);
    auto dialog = open_dialog(demo.layout(), demo.procedure());
    EXPECT_TRUE(s.modals.shown.empty());
    EXPECT_EQ(dialog->layout().caption, "Motion Estimation - Demo");
    EXPECT_TRUE(dialog->enabled(label_of(trevor_button)));
    // An enabled label marks the chosen sequence, so the other three must be grey.
    for (int button : {miss_button, car_button, split_button})
        EXPECT_FALSE(dialog->enabled(label_of(button))) << button;
    // Starting at -1 lets the first label begin at column 0.
    int previous_last = -1;
    for (const ImageChoice& sequence : sequences) {
        EXPECT_EQ(dialog->text(sequence.button), sequence.base_name);
        // An empty result means that the text does not fit its place. Otherwise it holds the first
        // and last column used, and each label must start to the right of where the previous one
        // ended.
        const auto columns = centred_text_columns(*dialog, sequence.label);
        ASSERT_TRUE(columns) << sequence.label << " is cut";
        EXPECT_GT(columns->first, previous_last) << sequence.label << " runs into its left neighbour";
        previous_last = columns->second;
    }
    EXPECT_TRUE(dialog->checked(brute_force));
    EXPECT_TRUE(dialog->checked(block_8));
    EXPECT_EQ(dialog->text(range_caption), "Max.Displacement");
    EXPECT_EQ(dialog->text(range_text), "8");
    EXPECT_FALSE(dialog->enabled(range_bar));
    EXPECT_EQ(dialog->scroll_range(range_bar), std::make_pair(0, 9));
    // The bar counts from 0 and the value from 1, so position 7 stands for the displacement 8
    // shown above.
    EXPECT_EQ(dialog->scroll_position(range_bar), 7);
    EXPECT_EQ(dialog->text(end_text), "5");
    EXPECT_EQ(demo.config().sequ_dir, s.sequ);
    EXPECT_EQ(demo.config().move_dir, s.move);
}

// The range bar serves two quantities, a displacement or a number of steps. Switching the method
// must change caption, limits and value together, and run_parameters must read the value by the
// method now chosen.
TEST(MotionDialog, MethodsSwapTheRangeAndTheRunParametersFollow) {
    MotionSession s;
    MotionDialog demo(s.config_path);
    auto dialog = open_dialog(demo.layout(), demo.procedure());
    dialog->click(n_step);
    EXPECT_EQ(dialog->text(range_caption), "Number of Steps");
    EXPECT_EQ(dialog->text(range_text), "3");
    // Positions 0 to 3 stand for one to four steps, so position 2 is the 3 shown.
    EXPECT_EQ(dialog->scroll_range(range_bar), std::make_pair(0, 3));
    EXPECT_EQ(dialog->scroll_position(range_bar), 2);
    auto parameters = demo.run_parameters(*dialog);
    EXPECT_TRUE(parameters.n_step);
    EXPECT_EQ(parameters.range_value, 3);
    // Vector files are named by a range number and not by the step count: three steps give 8, the
    // number that also stands for displacement 8.
    EXPECT_EQ(vector_range_number(parameters.n_step, parameters.range_value), 8);
    // Going back must bring back displacement 8; the 3 of the step method must not carry over.
    dialog->click(brute_force);
    EXPECT_EQ(dialog->text(range_caption), "Max.Displacement");
    EXPECT_EQ(dialog->text(range_text), "8");
    EXPECT_EQ(dialog->scroll_position(range_bar), 7);

    dialog->click(miss_button);
    dialog->click(one_at_a_time);
    dialog->click(block_4);
    // The end image is the bar's position plus 2, because a run needs at least one pair of frames:
    // position 7 gives 9, and the top gives 2.
    dialog->send_scroll(end_bar, ScrollCode::thumb_track, 7);
    EXPECT_EQ(dialog->text(end_text), "9");
    parameters = demo.run_parameters(*dialog);
    EXPECT_EQ(parameters.sequence_name, "miss");
    // The label and the file name are separate texts: "miss" picks the files, while the label is
    // what the user sees.
    EXPECT_EQ(parameters.sequence_label, "Camman");
    EXPECT_EQ(parameters.method_name, "One at a Time");
    EXPECT_EQ(parameters.block, 4);
    EXPECT_EQ(parameters.frame_count, 9);
    // Ties the choices to a file: miss, One at a Time, range 8 and block 4 give MO_8_4.TOV. A
    // wrong part here would make Run look for another file.
    EXPECT_EQ(vector_file_name(s.move, parameters.sequence_name, parameters.method_name,
                               vector_range_number(parameters.n_step, parameters.range_value), parameters.block),
              s.move + "MO_8_4.TOV");
}

// The checks sit in the on_movie callback, which is called inside the click on Run while the movie
// exists. The click returns once the movie's loop has received Destroy All.
TEST(MotionDialog, RunPlaysTheMovieAndRefusesASecondRun) {
    MotionSession s(6);  // frames 0..5: exactly what the end image 5 needs
    MotionDialog demo(s.config_path);
    auto dialog = open_dialog(demo.layout(), demo.procedure());
    int movies = 0;
    demo.on_movie([&](Movie& movie) {
        ++movies;
        EXPECT_TRUE(demo.busy());
        // End image 5 gives steps 0 to 4, each pairing frame x with frame x + 1. The movie stands
        // on the last step, so the sequence window names frame 4 and the displaced difference
        // frame 5.
        EXPECT_EQ(movie.current_index(), 4) << "five steps";
        EXPECT_EQ(movie.window(sequence_window).caption(), "Astronaut (frame  4)");
        EXPECT_EQ(movie.window(displaced_window).caption(), "Displaced Difference (frame  5)");
        // The ramp moves right by a pixel a frame and the vectors follow it:
        // the displaced difference is 128 away from the left edge.
        EXPECT_EQ(movie.window(displaced_window).shown_value(20, 10), 128);
        // Without motion compensation the moved ramp leaves a difference, so this pixel must not
        // be the 128 that stands for zero.
        EXPECT_NE(movie.window(difference_window).shown_value(20, 10), 128);
        // Frame 4 has the ramp moved by four pixels, so column 20 holds (20 - 4) * 7 + 30 = 142.
        // The mask clears the lowest bit, as the display does; 142 is even and stays.
        EXPECT_EQ(movie.window(sequence_window).shown_value(20, 10), ((20 - 4) * 7 + 30) & 0xFE);
        const std::string readout = dialog->text(motion_readout_id);
        EXPECT_EQ(readout.rfind("MSE  FD ", 0), 0u) << readout;
        // A second Run from within the first one: it must be refused with a message and must not
        // touch the playing movie.
        dialog->click(id_run);
        ASSERT_EQ(s.modals.shown.size(), 1u);
        EXPECT_EQ(s.modals.shown[0].message, "Destroy the previous movie first!");
        EXPECT_EQ(dialog->text(motion_readout_id), readout) << "a refused Run leaves the playing movie's figures";
        // Set last, so that the movie's loop, which runs after this callback, gets Destroy All and
        // the outer click can return.
        set_local_loop_handler([&](LocalLoop& loop) { loop.send_command(movie_destroy_all); });
    });
    dialog->click(id_run);
    // The handler is set through a free function and would outlive this test's objects, so it is
    // cleared here and in the other tests.
    set_local_loop_handler({});
    EXPECT_EQ(movies, 1);
    EXPECT_FALSE(demo.busy());
    // Still the one refusal from inside the movie: the run itself ended without a message.
    EXPECT_EQ(s.modals.shown.size(), 1u);
    EXPECT_FALSE(demo.movie_settings().timer_running);
}

// The read-out after a Run on the shipped sequences and vectors gives the
// figures tovtool motion prints for the run (its line "all").
TEST(MotionDialog, TheReadOutGivesTheFiguresTovtoolMotionPrints) {
    // One run told twice: as the buttons and bar movement for the dialog, and as the vector file,
    // block and frame count for tovtool.
    struct Case {
        int sequence, method, block_button;
        ScrollCode end;  // of the end image's bar, from 5
        const char *vectors, *block, *frames;
    };
    // The cases share one dialog, so the choices carry over. The first relies on the bar's initial
    // 5, which end_scroll leaves alone, and must stay first; top and bottom then set 2 and 9
    // whatever came before. The third keeps the default of three steps, which gives the 8 in
    // SN_8_16.TOV.
    const Case cases[] = {
        {trevor_button, brute_force, block_8, ScrollCode::end_scroll, "TB_8_8.TOV", "8", "5"},
        {miss_button, one_at_a_time, block_4, ScrollCode::top, "MO_8_4.TOV", "4", "2"},
        {split_button, n_step, block_16, ScrollCode::bottom, "SN_8_16.TOV", "16", "9"},
    };
    TempDir dir;
    const std::string data = DATA_DIR;
    const std::string config_path = dir.file("sterkavi.INI");
    ASSERT_TRUE(write_dir_config(config_path, motion_title, ConfigKeys::motion,
                                 {data + "/sequences/", data + "/vectors/", dir.path() + "/"}));
    ModalRecorder modals;
    MotionDialog demo(config_path);
    auto dialog = open_dialog(demo.layout(), demo.procedure());
    EXPECT_EQ(dialog->text(motion_readout_id), "") << "no figures before the first run";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vectors);
        dialog->click(c.sequence);
        dialog->click(c.method);
        dialog->click(c.block_button);
        dialog->send_scroll(end_bar, c.end);
        // Local to one pass, so the callback that writes to it is set anew in each.
        std::string readout;
        demo.on_movie([&](Movie&) {
            readout = dialog->text(motion_readout_id);
            EXPECT_TRUE(centred_text_columns(*dialog, readout)) << readout << " is cut";
            set_local_loop_handler([](LocalLoop& loop) { loop.send_command(movie_destroy_all); });
        });
        dialog->click(id_run);
        set_local_loop_handler({});
        EXPECT_TRUE(modals.shown.empty());

        // The button's text is the sequence's base name, which is also its file name without the
        // ending.
        const std::string sequence = dialog->text(c.sequence);
        auto printed = run_process({std::string(BIN_DIR) + "/tovtool", "motion", "--vectors", data + "/vectors/" + c.vectors,
                                    "--block", c.block, "--frames", c.frames, data + "/sequences/" + sequence + ".TOV",
                                    dir.file("p.TOV"), dir.file("d.TOV"), dir.file("e.TOV")});
        ASSERT_EQ(printed.status, 0) << printed.err;
        // The leading newline makes sure that "all" starts a line. The match is five characters
        // long, hence the + 5 below to reach the first figure.
        const auto all = printed.out.find("\nall ");
        ASSERT_NE(all, std::string::npos) << printed.out;
        // Kept as text and not converted, so the dialog must agree with tovtool to the last
        // printed digit. The %31s limit leaves room for the terminating zero.
        char plain[32] = "", compensated[32] = "", gain[32] = "";
        ASSERT_EQ(std::sscanf(printed.out.c_str() + all + 5, "%31s %31s %31s", plain, compensated, gain), 3);
        EXPECT_EQ(readout, std::string("MSE  FD ") + plain + "   DFD " + compensated + "   Gain " + gain + " dB");
        EXPECT_EQ(dialog->text(motion_readout_id), readout) << "the figures stay after the movie";
        // The help page quotes the figures of the trevor run, so the page must be updated whenever
        // these change.
        if (c.sequence == trevor_button) {
            QFile help(QStringLiteral(":/help/531.html"));
            ASSERT_TRUE(help.open(QIODevice::ReadOnly));
            // The page may use non-breaking spaces to keep the read-out's gaps, so they are turned
            // into plain ones before the search.
            const std::string page = QString::fromUtf8(help.readAll()).replace(QStringLiteral("&nbsp;"), QStringLiteral(" ")).toStdString();
            EXPECT_NE(page.find("<i>" + readout + "</i>"), std::string::npos) << "the help's example is this run's";
        }
    }
}

// A good run comes first so that there are figures to clear; otherwise an empty read-out would
// prove nothing.
TEST(MotionDialog, AFailedRunClearsTheReadOut) {
    MotionSession s;
    MotionDialog demo(s.config_path);
    auto dialog = open_dialog(demo.layout(), demo.procedure());
    set_local_loop_handler([](LocalLoop& loop) { loop.send_command(movie_destroy_all); });
    dialog->click(id_run);
    set_local_loop_handler({});
    EXPECT_NE(dialog->text(motion_readout_id), "");
    // The method stays at brute force, so this run looks for MB_8_8.TOV.
    dialog->click(miss_button);  // it has no brute-force vectors here
    dialog->click(id_run);
    // Both boxes come from the second run: one for the vector file and one for the processing that
    // could not be done.
    EXPECT_EQ(s.modals.shown.size(), 2u);
    EXPECT_EQ(dialog->text(motion_readout_id), "");
}

// The close arrives inside the movie's nested loop, while Run is still on the stack. The demo must
// stay busy until the loop has ended and only then be over.
TEST(MotionDialog, ClosingDuringTheMovieEndsTheDemoOnceTheMovieHasEnded) {
    MotionSession s;
    MotionDialog demo(s.config_path);
    auto dialog = open_dialog(demo.layout(), demo.procedure());
    set_local_loop_handler([&](LocalLoop& loop) {
        dialog->send_close();
        EXPECT_TRUE(demo.busy());
        loop.send_command(movie_destroy_all);
    });
    dialog->click(id_run);
    set_local_loop_handler({});
    EXPECT_TRUE(dialog->ended());
    // A demo that opened and was closed gives 1; one cancelled in Set Up at the start gives 0.
    EXPECT_EQ(dialog->result(), 1);
    EXPECT_FALSE(demo.busy());
}

// Frames past the end of the file count as white and are not an error, so the movie plays without
// a message.
TEST(MotionDialog, AShortSequenceFileReadsWhite) {
    MotionSession s(6);
    MotionDialog demo(s.config_path);
    auto dialog = open_dialog(demo.layout(), demo.procedure());
    dialog->send_scroll(end_bar, ScrollCode::bottom);  // end image 9: frames 6..9 are missing
    demo.on_movie([&](Movie& movie) {
        // End image 9 gives nine steps, 0 to 8, and the movie stands on the last.
        EXPECT_EQ(movie.current_index(), 8);
        // A right press goes one step forward and wraps from 8 to 0, so the first press reaches
        // step 0 and the eighth step 7.
        for (int i = 0; i < 8; ++i) movie.window(sequence_window).press_right(0, 0);  // to step 7
        EXPECT_EQ(movie.window(sequence_window).caption(), "Astronaut (frame  7)");
        // White is 255, and with the lowest bit cleared it shows as 254.
        EXPECT_EQ(movie.window(sequence_window).shown_value(5, 5), 254) << "white, shown as the grey below it";
        // Frames 7 and 8 are both missing and so both white; their difference is zero, shown as
        // 128.
        EXPECT_EQ(movie.window(difference_window).shown_value(5, 5), 128);
        set_local_loop_handler([](LocalLoop& loop) { loop.send_command(movie_destroy_all); });
    });
    dialog->click(id_run);
    set_local_loop_handler({});
    EXPECT_TRUE(s.modals.shown.empty());
}

// Each case damages one input after the dialog has opened, then runs. A vector failure gives two
// boxes, the file's and the general one; a sequence failure gives just the file's.
TEST(MotionDialog, RunFailuresAreReportedAndTheDialogRunsAgain) {
    struct Case {
        const char* name;
        std::function<void(MotionSession&, Dialog&)> set;
        std::vector<std::pair<std::string, std::string>> boxes;  // title (empty: default), message
    };
    // A title starting with @ stands for a path below the session's directory. In the narrow case
    // the file itself is well formed, 3 columns by 54 rows with its 162 bytes, so it is the width
    // that must be refused.
    const Case cases[] = {
        {"no vector file", [](MotionSession&, Dialog& d) { d.click(miss_button); },
         {{"@vec/MB_8_8.TOV", "I can't open the motion vectors' file!"}, {"", "Could not do the processing!"}}},
        {"vector rows too narrow",
         [](MotionSession& s, Dialog&) { write_bytes(s.move + "TB_8_8.TOV", tov_bytes(3, 54, std::vector<std::uint8_t>(162))); },
         {{"@vec/TB_8_8.TOV", "I can't open the motion vectors' file!"}, {"", "Could not do the processing!"}}},
        {"no sequence file", [](MotionSession&, Dialog& d) { d.click(car_button); },
         {{"@seq/car.TOV", "Can't open input file."}}},
        {"a sequence without pixels",
         [](MotionSession& s, Dialog&) { write_bytes(s.sequ + "trevor.TOV", tov_bytes(0, 24, {})); },
         {{"@seq/trevor.TOV", "Can't use input file: the header gives 0 columns; an image has 1 to 32767."}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh session for each case, since the setters overwrite its files.
        MotionSession s;
        MotionDialog demo(s.config_path);
        auto dialog = open_dialog(demo.layout(), demo.procedure());
        int movies = 0;
        demo.on_movie([&](Movie&) { ++movies; });
        c.set(s, *dialog);
        dialog->click(id_run);
        // Fatal, because the loop below indexes the recorded boxes by the expected count.
        ASSERT_EQ(s.modals.shown.size(), c.boxes.size());
        for (std::size_t b = 0; b < c.boxes.size(); ++b) {
            const std::string& title = c.boxes[b].first;
            if (!title.empty()) {
                // Drops the @ and puts the session's directory in front: "@seq/car.TOV" becomes
                // <dir>/seq/car.TOV.
                EXPECT_EQ(s.modals.shown[b].title, s.dir.path() + "/" + title.substr(1));
            }
            EXPECT_EQ(s.modals.shown[b].message, c.boxes[b].second);
        }
        // After a failure no movie was opened and neither the busy state nor the timer is left on,
        // so the next Run is not refused.
        EXPECT_EQ(movies, 0);
        EXPECT_FALSE(demo.busy());
        EXPECT_FALSE(demo.movie_settings().timer_running);
    }
}

// Takes Set Up through three cases: cancelled with no file, filled in with no file, and cancelled
// with a correct file. Just the first ends the demo.
TEST(MotionDialog, SetUpAtStartAndFromTheButton) {
    MotionSession s;
    std::filesystem::remove(s.config_path);
    {
        // Cancelled while the file is missing: the demo ends before its dialog shows.
        MotionDialog demo(s.config_path);
        // The answer is set before the dialog opens because Set Up runs during open_dialog.
        s.modals.answer([](Dialog& setup) { setup.click(id_cancel); });
        auto dialog = open_dialog(demo.layout(), demo.procedure());
        EXPECT_TRUE(dialog->ended());
        EXPECT_EQ(dialog->result(), 0);
        // Other boxes may follow Set Up, so just the first is pinned.
        ASSERT_GE(s.modals.shown.size(), 1u);
        EXPECT_EQ(s.modals.shown[0].name, "SetupBox");
        EXPECT_FALSE(file_exists(s.config_path));
    }
    // The cancelled part left its boxes in the shared recorder.
    s.modals.shown.clear();
    MotionDialog demo(s.config_path);
    s.modals.answer([&](Dialog& setup) {
        EXPECT_EQ(setup.layout().caption, "Set Up Directories");
        // Collected in layout order, so the test pins the order of the fields as well as their
        // texts; the & marks the letter for the keyboard.
        std::vector<std::string> labels;
        for (const ControlSpec& control : setup.layout().controls)
            if (control.kind == ControlKind::text_left) labels.push_back(control.text);
        const std::vector<std::string> expected = {"&TOV Sequences' Directory", "&Motion Vector Files' Directory",
                                                   "&Temporary Directory"};
        EXPECT_EQ(labels, expected);
        setup.set_text(sequences_field, s.sequ);
        setup.set_text(vectors_field, s.move);
        // Typed without a final slash on purpose: the file must hold /tmp/, because file names are
        // appended directly to the directory.
        setup.set_text(temp_field, "/tmp");
        setup.click(id_ok);
    });
    auto dialog = open_dialog(demo.layout(), demo.procedure());
    EXPECT_FALSE(dialog->ended());
    const std::string text = read_text(s.config_path);
    EXPECT_NE(text.find("Motion Estimation Demo"), std::string::npos);
    // One search over the three lines pins their order, the added slash and the CR LF line ends.
    EXPECT_NE(text.find("SEQUDIR " + s.sequ + "\r\nMOVEDIR " + s.move + "\r\nTEMPDIR /tmp/\r\n"), std::string::npos) << text;

    // Help requests gather in a shared list, so older ones are dropped before the comparison
    // below.
    clear_help_requests();
    s.modals.answer([](Dialog& setup) {
        setup.click(setup_help_button);
        setup.click(id_cancel);
    });
    // Opens Set Up, where the answer above asks for help and cancels. That records topic 514
    // before the main dialog's own help adds 531.
    dialog->click(17);
    dialog->click(id_help);
    const std::vector<std::string> expected = {"topic 514", "topic 531"};
    EXPECT_EQ(help_requests(), expected);
    EXPECT_FALSE(dialog->ended()) << "a cancelled Set Up leaves a correct file in use";
}

// The program beside its own configuration file, started as the launcher
// starts it (with the launcher's configuration path, which it ignores): Run
// plays the four windows; Destroy All ends the movie, Close the demo.
TEST(MotionProcess, RunPlaysTheFourWindowsFromItsOwnConfiguration) {
    MotionSession s;
    // The copy lies in the session's directory because the program looks for the configuration
    // beside itself, under its own name.
    const std::string program = s.dir.file("sterkavi");
    std::filesystem::copy_file(std::string(BIN_DIR) + "/sterkavi", program);
    ::chmod(program.c_str(), 0755);
    ASSERT_TRUE(write_dir_config(s.dir.file("sterkavi.INI"), motion_title, ConfigKeys::motion,
                                 {s.sequ, s.move, s.dir.path() + "/"}));
    // The /elsewhere path passed below names no file of this session; a program that read it would
    // not find these directories.
    const std::string log = s.dir.file("log");
    // Run (id_run, 1), then the movie's Destroy All (movie_destroy_all, 112).
    auto result = run_process({program, "/elsewhere/Vork_Start.INI"},
                              {"QT_QPA_PLATFORM=offscreen",
                               "VORK_AUTOMATION=log=" + log + ";boxes=ok;commands=MainBox:1;loop_commands=112;close=MainBox"});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string text = read_text(log);
    // The windows appear with x in their captions; frame numbers take its place once a step is
    // shown.
    for (const char* caption : {"Original Image (frame x)", "Prediction (frame x+1)", "Difference (frame x+1)",
                                "Displaced Difference (frame x+1)"})
        EXPECT_NE(text.find(std::string("window Movies shown: ") + caption), std::string::npos) << text;
    EXPECT_NE(text.find("loop started"), std::string::npos) << text;
    // boxes=ok would answer an error box and let the run go on, so the log must show that there
    // was none.
    EXPECT_EQ(text.find("box "), std::string::npos) << text;
}

// Checks the tool from its output files upwards: first the pixels against the known motion, then
// each printed figure against a sum worked out from those pixels.
TEST(MotionProcess, TovtoolMotionWritesTheThreeSequences) {
    MotionSession s;
    const std::string tool = std::string(BIN_DIR) + "/tovtool";
    auto result = run_process({tool, "motion", "--vectors", s.move + "TB_8_8.TOV", "--block", "8", "--frames", "3",
                               s.sequ + "trevor.TOV", s.dir.file("p.TOV"), s.dir.file("d.TOV"), s.dir.file("e.TOV")});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::uint8_t> source = read_bytes(s.sequ + "trevor.TOV");
    // The first 512 bytes are the header; without them, frame k starts at k * size.
    const std::vector<std::uint8_t> frames(source.begin() + 512, source.end());
    const std::size_t size = frame.pixels();
    for (const char* name : {"p.TOV", "d.TOV", "e.TOV"}) {
        const std::vector<std::uint8_t> bytes = read_bytes(s.dir.file(name));
        // Fatal on a wrong size, since the loops below index these bytes directly.
        ASSERT_EQ(bytes.size(), 512 + 3 * size) << name;
        EXPECT_TRUE(std::equal(source.begin(), source.begin() + 512, bytes.begin())) << "the sequence's header";
    }
    const std::vector<std::uint8_t> prediction = read_bytes(s.dir.file("p.TOV")), displaced = read_bytes(s.dir.file("e.TOV"));
    // Column 0 is left out because a pixel moved in from the left has no source there.
    for (std::size_t k = 0; k < 3; ++k)
        for (int y = 0; y < frame.rows; ++y)
            for (int x = 1; x < frame.columns; ++x) {
                const std::size_t p = k * size + std::size_t(y * frame.columns + x);
                // With k = 1, y = 0 and x = 5, p is size + 5, and the prediction there must be the
                // same frame's pixel at size + 4. The ramp moves by one pixel a frame, so this
                // equals the next frame and the displaced difference is 128, zero.
                ASSERT_EQ(prediction[512 + p], frames[p - 1]) << "grey values, one pixel from the left";
                ASSERT_EQ(displaced[512 + p], 128) << k << " " << x << " " << y;
            }
    // Counts the step lines and the closing line together, and doubles as the next step number
    // expected.
    int lines = 0;
    double sum_plain = 0, sum_compensated = 0;
    // Starting at the first newline skips the heading. Each pass reads the line after the newline
    // at `at`, and the newline that ends the output starts no further pass.
    for (std::size_t at = result.out.find('\n'); at != std::string::npos && at + 1 < result.out.size();
         at = result.out.find('\n', at + 1)) {
        if (result.out.compare(at + 1, 4, "all ") == 0) {
            double plain = 0, compensated = 0, gain = 0;
            ASSERT_EQ(std::sscanf(result.out.c_str() + at + 5, "%lf %lf %lf", &plain, &compensated, &gain), 3);
            // The steps have equally many pixels, so the figure over all pixels is the plain mean
            // of the three step figures.
            EXPECT_NEAR(plain, sum_plain / 3, 0.0005) << "the steps' pixels together";
            EXPECT_NEAR(compensated, sum_compensated / 3, 0.0005);
            // The gain is the ratio of the two errors in decibels: an error cut to a tenth gives
            // 10 dB. It is taken from printed, rounded figures, hence the wider tolerance.
            EXPECT_NEAR(gain, 10 * std::log10(plain / compensated), 0.01);
            EXPECT_EQ(result.out.find('\n', at + 1), result.out.size() - 1) << "the last line";
            ++lines;
            continue;
        }
        int step = -1;
        double plain = 0, compensated = 0, gain = 0;
        ASSERT_EQ(std::sscanf(result.out.c_str() + at + 1, "%d %lf %lf %lf", &step, &plain, &compensated, &gain), 4);
        // Steps must be numbered 0, 1, 2 without a gap.
        ASSERT_EQ(step, lines++);
        double want_plain = 0, want_compensated = 0;
        // Both errors are measured against the later frame: the plain one from the earlier frame,
        // the compensated one from the prediction. Column 0 counts here too, although the pixel
        // check above left it out.
        for (std::size_t i = 0; i < size; ++i) {
            const double later = frames[std::size_t(step + 1) * size + i];
            want_plain += std::pow(frames[std::size_t(step) * size + i] - later, 2);
            want_compensated += std::pow(prediction[512 + std::size_t(step) * size + i] - later, 2);
        }
        // The tolerance is half a unit of the third decimal.
        EXPECT_NEAR(plain, want_plain / double(size), 0.0005);
        EXPECT_NEAR(compensated, want_compensated / double(size), 0.0005);
        EXPECT_NEAR(gain, 10 * std::log10(plain / compensated), 0.01);
        // Adds the recomputed values and not the printed ones, so rounding does not build up in
        // the check of the last line.
        sum_plain += want_plain / double(size);
        sum_compensated += want_compensated / double(size);
    }
    EXPECT_EQ(lines, 4) << "three steps and the run";

    // Three faulty command lines: a block size of 5, a frame count of 0 and no vector file.
    for (const std::vector<std::string>& refused :
         {std::vector<std::string>{tool, "motion", "--vectors", s.move + "TB_8_8.TOV", "--block", "5", "--frames", "3",
                                   s.sequ + "trevor.TOV", "a", "b", "c"},
          std::vector<std::string>{tool, "motion", "--vectors", s.move + "TB_8_8.TOV", "--frames", "0",
                                   s.sequ + "trevor.TOV", "a", "b", "c"},
          std::vector<std::string>{tool, "motion", "--frames", "3", s.sequ + "trevor.TOV", "a", "b", "c"}}) {
        // Status 2 stands for a bad command line. Element 5 tells the cases apart in a failure
        // message: "5", "0" and "a".
        EXPECT_EQ(run_process(refused).status, 2) << refused[5];
        // The output name is relative to the working directory; a refused command must not have
        // created it.
        EXPECT_FALSE(file_exists("a"));
    }
    // The command line itself is good, even without --block, but the vector file is absent. That
    // is a failure of the run, so the status is 1 and the message names the file.
    auto missing = run_process({tool, "motion", "--vectors", s.move + "XX_8_8.TOV", "--frames", "2",
                                s.sequ + "trevor.TOV", s.dir.file("a"), s.dir.file("b"), s.dir.file("c")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("XX_8_8.TOV"), std::string::npos) << missing.err;
}

}  // namespace
