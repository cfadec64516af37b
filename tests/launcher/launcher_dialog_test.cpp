// The launcher driven headless through the layer.
#include "launcher_dialog.h"

#include <gtest/gtest.h>
#include <QWidget>
#include <sys/stat.h>
#include <unistd.h>

#include "demo_frame.h"
#include "gui_support.h"
#include "help.h"
#include "rd_curves.h"
#include "test_support.h"
#include "tov_file.h"

namespace {

using namespace launcher_ids;

// Runs the launcher against a throwaway directory holding stub programs and a configuration file.
// A test makes a session, writes or omits the file, then opens a LauncherDialog on its path and
// clicks its controls. The session's recorders stand in for the outside: starts keeps the command
// lines, modals keeps the boxes shown and plays the answers queued for them in order. The file and
// the answers must therefore be in place before the click or the opening that needs them, as a
// missing file brings up Set Up during opening.
struct LauncherSession {
    TempDir dir;
    // The closing slash matters, since program names are appended to this directly.
    std::string exec = dir.file("bin") + "/";
    std::string config_path = dir.file("bin") + "/Vork_Start.INI";
    StartRecorder starts;
    ModalRecorder modals;

    // The bin directory has to exist before programs are written into it. Mode 0755 on the
    // temporary directory lets another user id pass through it, which the test of an unwritable
    // directory needs when run as root.
    LauncherSession() {
        ::mkdir(dir.file("bin").c_str(), 0755);
        ::chmod(dir.path().c_str(), 0755);
        for (const char* program : {"halvmora", "birk", "tjeld", "sterkavi"}) add_program(program, true);
    }
    // Calling this again for a program already there resets its mode, which is how a test turns a
    // stub into one that cannot be run.
    void add_program(const std::string& name, bool executable) {
        write_text(exec + name, "#!/bin/sh\n");
        ::chmod((exec + name).c_str(), executable ? 0755 : 0644);
    }
    // A failed ASSERT leaves this helper but not the test that called it.
    void write_config(const std::string& data_dir = "/data/") {
        ASSERT_TRUE(write_dir_config(config_path, launcher_title, ConfigKeys::launcher, {exec, data_dir, "/tmp/"}));
    }
};

// Fills the fields without closing the box, so the caller decides between OK, Enter and Cancel.
void fill_setup(Dialog& setup, const std::string& exec, const std::string& data, const std::string& temp) {
    setup.set_text(exec_field, exec);
    setup.set_text(data_field, data);
    setup.set_text(temp_field, temp);
}

TEST(Launcher, OpensWithACorrectConfiguration) {
    LauncherSession s;
    s.write_config();
    LauncherDialog launcher(s.config_path);
    auto dialog = open_dialog(launcher.layout(), launcher.procedure());
    // No box shown means that the file was accepted and Set Up was not needed.
    EXPECT_TRUE(s.modals.shown.empty());
    EXPECT_FALSE(dialog->ended());
    EXPECT_TRUE(dialog->checked(subsampling));
    EXPECT_EQ(launcher.selected_technique(), subsampling);
    EXPECT_EQ(dialog->layout().caption, "Image Coding - Demo");
    EXPECT_EQ(dialog->text(motion_compensation), "Motion Comp");
}

TEST(Launcher, TechniqueButtonsFollowTheExecutableDirectory) {
    LauncherSession s;
    s.add_program("tjeld", false);  // present but not executable
    // A directory with mode 0755 has its execute bits set, so a test of those bits alone would
    // take it for a program.
    ASSERT_EQ(::mkdir((s.exec + "ravnes").c_str(), 0755), 0);  // a directory of its name is no program
    s.add_program("subband", true);
    s.write_config();
    LauncherDialog launcher(s.config_path);
    auto dialog = open_dialog(launcher.layout(), launcher.procedure());
    const std::pair<int, bool> expected[] = {
        {subsampling, true},    {pcm, true},         {dpcm, false}, {vector_quantisation, false},
        {subband_coding, true}, {dct_coding, false}, {jpeg, false}, {motion_compensation, true},
    };
    for (auto [id, enabled] : expected) EXPECT_EQ(dialog->enabled(id), enabled) << id;
    // The ids past motion compensation are reserved: they have neither a button nor a program
    // name.
    for (int id = motion_compensation + 1; id <= last_technique; ++id) {
        EXPECT_FALSE(dialog->has_control(id)) << id;
        EXPECT_EQ(technique_program(id), "") << id;
    }
}

TEST(Launcher, VectorQuantSubbandDctAndJpegAreEnabledOnceTheirProgramsAreThereAndRunStartsThem) {
    const std::pair<int, const char*> techniques[] = {
        {vector_quantisation, "lomvisal"}, {subband_coding, "subband"}, {dct_coding, "ravnes"}, {jpeg, "jpeg"}};
    for (auto [technique, program] : techniques) {
        SCOPED_TRACE(program);
        // A fresh session per technique keeps the programs and recorded starts of one round out of
        // the next.
        LauncherSession s;
        s.write_config();
        {
            // This launcher is gone before the program is added, so the one opened afterwards
            // looks at the directory afresh.
            LauncherDialog launcher(s.config_path);
            auto dialog = open_dialog(launcher.layout(), launcher.procedure());
            EXPECT_FALSE(dialog->enabled(technique));
        }
        s.add_program(program, true);
        LauncherDialog launcher(s.config_path);
        auto dialog = open_dialog(launcher.layout(), launcher.procedure());
        EXPECT_TRUE(dialog->enabled(technique));
        dialog->click(technique);
        dialog->click(id_ok);
        // Checked with ASSERT because the next line indexes the first entry.
        ASSERT_EQ(s.starts.lines.size(), 1u);
        EXPECT_EQ(s.starts.lines[0], s.exec + program + " " + s.config_path);
    }
}

TEST(Launcher, ADirectoryWithoutItsSlashEnablesNothing) {
    LauncherSession s;
    // Without the slash, birk would be looked for as binbirk beside the directory, which does not
    // exist.
    write_text(s.config_path, "EXECDIR " + s.dir.file("bin") + "\nDATADIR /d/\nTEMPDIR /t/\n");
    LauncherDialog launcher(s.config_path);
    auto dialog = open_dialog(launcher.layout(), launcher.procedure());
    for (int id = first_technique; id <= motion_compensation; ++id) EXPECT_FALSE(dialog->enabled(id)) << id;
    EXPECT_TRUE(dialog->checked(subsampling)) << "the marked technique stays marked";
}

TEST(Launcher, RunStartsTheChosenDemoAndMinimises) {
    LauncherSession s;
    s.write_config();
    LauncherDialog launcher(s.config_path);
    auto dialog = open_dialog(launcher.layout(), launcher.procedure());
    dialog->click(pcm);
    dialog->click(id_ok);
    ASSERT_EQ(s.starts.lines.size(), 1u);
    EXPECT_EQ(s.starts.lines[0], s.exec + "birk " + s.config_path);
    // A successful start minimises the launcher; the failed one in the next test leaves it as it
    // was.
    EXPECT_TRUE(dialog->minimised());
}

TEST(Launcher, AFailedStartSaysSoAndLeavesTheDialog) {
    LauncherSession s;
    s.write_config();
    s.starts.succeed = false;
    LauncherDialog launcher(s.config_path);
    auto dialog = open_dialog(launcher.layout(), launcher.procedure());
    // No technique was clicked, so OK starts the one marked at opening, subsampling, whose program
    // is halvmora.
    dialog->click(id_ok);
    ASSERT_EQ(s.modals.shown.size(), 1u);
    EXPECT_EQ(s.modals.shown[0].title, "Sorry, but...");
    EXPECT_EQ(s.modals.shown[0].message, "This part of the demo is not yet implemented!");
    // The recorder notes the command line even when it reports the start as failed.
    EXPECT_EQ(s.starts.lines[0], s.exec + "halvmora " + s.config_path);
    EXPECT_FALSE(dialog->minimised());
    EXPECT_FALSE(dialog->ended());
}

TEST(Launcher, AMissingConfigurationOpensSetUpFirst) {
    LauncherSession s;
    // Queued before the dialog opens, because Set Up appears while open_dialog is still running.
    s.modals.answer([&](Dialog& setup) {
        fill_setup(setup, s.exec, "/data", "/tmp");
        setup.click(id_ok);
    });
    LauncherDialog launcher(s.config_path);
    auto dialog = open_dialog(launcher.layout(), launcher.procedure());
    ASSERT_EQ(s.modals.shown.size(), 1u);
    EXPECT_EQ(s.modals.shown[0].name, "SetupBox");
    EXPECT_FALSE(dialog->ended());
    // Typed as /data, stored as /data/: OK adds the missing slash.
    EXPECT_EQ(launcher.config().data_dir, "/data/");
    EXPECT_TRUE(dialog->enabled(pcm));
}

TEST(Launcher, SetUpLoop) {
    struct Case {
        const char* name;
        bool file_correct_before;
        // One answer per box, played in the order the boxes appear; shown lists the names expected
        // in that same order.
        std::vector<std::function<void(Dialog&, LauncherSession&)>> answers;
        std::vector<std::string> shown;
        bool launcher_ends;
    };
    auto confirm = [](Dialog& setup, LauncherSession& s) {
        fill_setup(setup, s.exec, "/data", "/tmp");
        setup.click(id_ok);
    };
    // Ends the box with 1, the result of a confirmed Set Up, but skips the OK handling that writes
    // the file. The file stays incorrect, so the error box and a second Set Up must follow.
    auto confirm_without_writing = [](Dialog& setup, LauncherSession&) { setup.end(1); };
    auto cancel = [](Dialog& setup, LauncherSession&) { setup.click(id_cancel); };
    auto ok_box = [](Dialog& box, LauncherSession&) { box.click(id_ok); };
    // Cancel is judged by the file as it stands: with a correct one the launcher carries on, with
    // an incorrect one it shows the error and ends.
    const Case cases[] = {
        {"confirm correct", true, {confirm}, {"SetupBox"}, false},
        {"confirm incorrect, then confirm correct", false, {confirm_without_writing, ok_box, confirm},
         {"SetupBox", "ErrorBox", "SetupBox"}, false},
        {"cancel with incorrect", false, {cancel}, {"SetupBox", "ErrorBox"}, true},
        {"cancel with correct", true, {cancel}, {"SetupBox"}, false},
    };
    for (const Case& c : cases) {
        LauncherSession s;
        // A file with EXECDIR alone lacks the other two directories and so counts as incorrect.
        if (c.file_correct_before) s.write_config();
        else write_text(s.config_path, "EXECDIR " + s.exec + "\n");
        LauncherDialog launcher(s.config_path);
        // Open with a correct file first, so that Set Up comes from its button.
        const std::string saved = read_text(s.config_path);
        s.write_config();
        auto dialog = open_dialog(launcher.layout(), launcher.procedure());
        // Puts the case's own file back once the dialog is open, so that Set Up's outcome is
        // judged against it.
        write_text(s.config_path, saved);
        // The answer is copied into the closure, while the session is taken by reference and lives
        // until the end of the round.
        for (const auto& answer : c.answers) s.modals.answer([&s, answer](Dialog& d) { answer(d, s); });
        dialog->click(id_setup);
        std::vector<std::string> shown;
        for (const auto& entry : s.modals.shown) shown.push_back(entry.name);
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(dialog->ended(), c.launcher_ends) << c.name;
        if (c.launcher_ends) {
            EXPECT_EQ(dialog->result(), 0) << c.name;
        }
        for (const auto& entry : s.modals.shown)
            if (entry.name == "ErrorBox") {
                EXPECT_EQ(entry.message, "Initialization file is not correct!") << c.name;
            }
    }
}

TEST(Launcher, CancellingTheFirstSetUpEndsTheLauncherUnseen) {
    LauncherSession s;
    s.modals.answer([](Dialog& setup) { setup.click(id_cancel); });
    LauncherDialog launcher(s.config_path);
    // The modal run returns 0 here, the same result as when Set Up is cancelled from its button
    // with an incorrect file.
    EXPECT_EQ(run_modal_dialog(launcher.layout(), launcher.procedure()), 0);
    ASSERT_EQ(s.modals.shown.size(), 2u) << "Set Up, then the error; the main dialog never";
    EXPECT_FALSE(file_exists(s.config_path)) << "Cancel writes nothing";
}

TEST(Launcher, OkWritesTheSevenLines) {
    LauncherSession s;
    s.write_config();
    LauncherDialog launcher(s.config_path);
    auto dialog = open_dialog(launcher.layout(), launcher.procedure());
    s.modals.answer([](Dialog& setup) {
        // Three forms of input at once: /opt/demo gains a slash, /opt/demo/ keeps its one, and an
        // empty field becomes ./ in the file.
        fill_setup(setup, "/opt/demo", "/opt/demo/", "");
        // Enter has to do the same as a click on OK.
        setup.press_enter();
    });
    dialog->click(id_setup);
    // The seven lines include two blank ones, and each ends in a carriage return and a line feed.
    EXPECT_EQ(read_text(s.config_path),
              "\r\n;  Initialization file for \"Image Coding - Demo\" program.\r\n"
              ";  Do *not* edit by hand - use `Set Up' option.\r\n\r\n"
              "EXECDIR /opt/demo/\r\nDATADIR /opt/demo/\r\nTEMPDIR ./\r\n");
    EXPECT_EQ(launcher.config().exec_dir, "/opt/demo/");
    // This relies on /opt/demo holding none of the programs on the machine that runs the test.
    for (int id = first_technique; id <= motion_compensation; ++id)
        EXPECT_FALSE(dialog->enabled(id)) << "buttons follow the new directory";
}

TEST(Launcher, SetUpShowsTheValuesLastRead) {
    LauncherSession s;
    s.write_config();
    LauncherDialog launcher(s.config_path);
    auto dialog = open_dialog(launcher.layout(), launcher.procedure());
    std::string shown_exec;
    // The first visit types a value and leaves by Escape; the second must show the value from the
    // file again. Both answers are queued ahead and used in turn.
    s.modals.answer([&](Dialog& setup) {
        shown_exec = setup.text(exec_field);
        setup.set_text(exec_field, "/typed/");
        setup.press_escape();
    });
    s.modals.answer([&](Dialog& setup) {
        EXPECT_EQ(setup.text(exec_field), s.exec) << "not what was typed before Cancel";
        setup.click(id_cancel);
    });
    dialog->click(id_setup);
    dialog->click(id_setup);
    EXPECT_EQ(shown_exec, s.exec);
}

TEST(Launcher, ValuesTheFileCannotHoldAreRefused) {
    // The slash and 98 letters make 99 characters, one more than the limit.
    const std::pair<std::string, const char*> cases[] = {
        {"/my demos/data/", "The directory contains white space, which the configuration file cannot hold."},
        {"/" + std::string(98, 'd'), "The directory is longer than 98 characters, which the configuration file cannot hold."},
    };
    for (const auto& [value, message] : cases) {
        LauncherSession s;
        s.write_config();
        const std::string before = read_text(s.config_path);
        LauncherDialog launcher(s.config_path);
        auto dialog = open_dialog(launcher.layout(), launcher.procedure());
        // Starts false, so the test also fails if Set Up never opens and the answer is not run.
        bool stayed_open = false;
        s.modals.answer([&](Dialog& setup) {
            setup.set_text(data_field, value);
            setup.click(id_ok);
            // The refused text must still be in the field, as typed, for the user to correct.
            stayed_open = !setup.ended() && setup.text(data_field) == value;
            setup.click(id_cancel);
        });
        dialog->click(id_setup);
        // Set Up comes first, and the message box opens over it during the click on OK.
        ASSERT_EQ(s.modals.shown.size(), 2u);
        EXPECT_EQ(s.modals.shown[1].title, "Directory of TOV files");
        EXPECT_EQ(s.modals.shown[1].message, message);
        EXPECT_TRUE(stayed_open);
        EXPECT_EQ(read_text(s.config_path), before);
    }
}

TEST(Launcher, AnUnwritableDirectoryKeepsTheOldFileAndTheDialog) {
    LauncherSession s;
    s.write_config();
    const std::string before = read_text(s.config_path);
    LauncherDialog launcher(s.config_path);
    auto dialog = open_dialog(launcher.layout(), launcher.procedure());
    // Taken before any switch of user, as it decides whether to give up root and later take it
    // back. Mode 0555 on the directory bars creating or renaming entries in it, but does not bind
    // root.
    const bool root = ::geteuid() == 0;
    ::chmod(s.dir.file("bin").c_str(), 0555);
    bool stayed_open = false;
    s.modals.answer([&](Dialog& setup) {
        fill_setup(setup, "/new", "/new", "/new");
        // This changes the effective user id alone; the real one remains root, so the switch back
        // below is allowed.
        if (root && ::seteuid(65534) != 0) GTEST_SKIP() << "cannot give up root";  // root writes anywhere
        setup.click(id_ok);
        if (root) {
            ASSERT_EQ(::seteuid(0), 0);
        }
        // The field still reads /new, without the slash that a successful OK would have stored.
        stayed_open = !setup.ended() && setup.text(exec_field) == "/new";
        setup.click(id_cancel);
    });
    // The whole answer, with both switches of user, runs inside this click. The directory gets its
    // write permission back afterwards, so that its contents can be removed.
    dialog->click(id_setup);
    ::chmod(s.dir.file("bin").c_str(), 0755);
    ASSERT_EQ(s.modals.shown.size(), 2u);
    EXPECT_EQ(s.modals.shown[1].title, s.config_path);
    EXPECT_EQ(s.modals.shown[1].message, "The configuration file could not be written.");
    EXPECT_TRUE(stayed_open);
    EXPECT_EQ(read_text(s.config_path), before);
}

TEST(Launcher, HelpShowsTheIndexAndCloseReleasesIt) {
    // The requests are kept outside the session, so those of earlier tests have to be cleared
    // first.
    clear_help_requests();
    LauncherSession s;
    s.write_config();
    LauncherDialog launcher(s.config_path);
    auto dialog = open_dialog(launcher.layout(), launcher.procedure());
    s.modals.answer([](Dialog& setup) {
        setup.click(setup_help_button);
        setup.click(id_cancel);
    });
    dialog->click(id_help);
    dialog->click(id_setup);
    dialog->click(id_close);
    // One entry per click, in order: Help in the launcher, Help inside Set Up, then Close, which
    // sends quit.
    EXPECT_EQ(help_requests(), (std::vector<std::string>{"index", "topic 514", "quit"}));
    EXPECT_TRUE(dialog->ended());
    // Close gives 1, unlike the 0 of a launcher ended by a cancelled Set Up.
    EXPECT_EQ(dialog->result(), 1);
}

// The curves equal, point for point and to the bit.
void expect_same_curves(const RdCurveSet& shown, const RdCurveSet& expected) {
    EXPECT_EQ(shown.title, expected.title);
    // Asked of the shown set by itself, not compared with the expected one.
    EXPECT_TRUE(shown.combined);
    // The sizes are asserted before the loops index both sets with the same subscripts. A failure
    // here ends the helper, not the test.
    ASSERT_EQ(shown.curves.size(), expected.curves.size());
    for (std::size_t c = 0; c < expected.curves.size(); ++c) {
        const RdCurve& a = shown.curves[c];
        const RdCurve& b = expected.curves[c];
        EXPECT_EQ(a.label, b.label);
        EXPECT_EQ(a.technique, b.technique) << b.label;
        ASSERT_EQ(a.points.size(), b.points.size()) << b.label;
        for (std::size_t i = 0; i < b.points.size(); ++i) {
            // EXPECT_EQ compares doubles exactly, with no tolerance, so both sides must come from
            // the same computation.
            EXPECT_EQ(a.points[i].parameter, b.points[i].parameter) << b.label << " " << i;
            EXPECT_EQ(a.points[i].bits_per_pixel, b.points[i].bits_per_pixel) << b.label << " " << i;
            EXPECT_EQ(a.points[i].mse, b.points[i].mse) << b.label << " " << i;
            EXPECT_EQ(a.points[i].psnr, b.points[i].psnr) << b.label << " " << i;
        }
    }
}

TEST(LauncherComparison, TheTitleMenuOpensThePlotOfEveryTechniqueOnThatImage) {
    LauncherSession s;
    s.write_config(std::string(DATA_DIR) + "/");
    LauncherDialog launcher(s.config_path);
    auto dialog = open_dialog(launcher.layout(), launcher.procedure());
    // Joining id and text in one string checks that each label sits on its own id, and in menu
    // order.
    std::vector<std::string> entries;
    for (const ControlSpec& control : dialog->layout().controls)
        for (const MenuEntry& entry : control.menu) entries.push_back(std::to_string(entry.id) + " " + entry.text);
    EXPECT_EQ(entries, (std::vector<std::string>{"560 Compare the techniques on Camman", "561 Compare the techniques on Zone",
                                                 "562 Compare the techniques on Astronaut",
                                                 "563 Compare the techniques on Coffee", "564 Compare the techniques on Cat"}));
    dialog->click(title_button);
    EXPECT_TRUE(dialog->menu_open()) << "a left click on the picture opens the menu too";

    // The offset from first_comparison is the image's index: 560 + 4 is 564, the entry for Cat,
    // and comparison(4) is its plot.
    ASSERT_TRUE(dialog->choose_menu_entry(first_comparison + 4));
    EXPECT_FALSE(dialog->menu_open());
    RdPlotWindow* plot = launcher.comparison(4);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(launcher.comparison(0), nullptr);
    EXPECT_EQ(plot->caption(), "Every technique on Cat (baboon)");
    // The plot opens before its curves are ready, so they are read after this wait.
    plot->wait_for_curves();
    ASSERT_NE(plot->curves(), nullptr) << (plot->failure() ? plot->failure()->text() : "");
    auto read = load_tov_image(std::string(DATA_DIR) + "/baboon.TOV");
    ASSERT_TRUE(read);
    const TovImage& baboon = read.value();
    // The expected curves are computed here from the same file with default options, so no stored
    // figures need upkeep.
    auto expected = rd_best_curves({baboon.view(), "baboon"}, {});
    ASSERT_TRUE(expected);
    expect_same_curves(*plot->curves(), expected.value());

    // Asking again raises the same window; once it is closed, a new one opens.
    plot->widget()->showMinimized();
    // The window was minimised just before so that raising it shows as a change of state.
    dialog->choose_menu_entry(first_comparison + 4);
    EXPECT_EQ(launcher.comparison(4), plot);
    EXPECT_FALSE(plot->widget()->isMinimized());
    // After this the plot pointer must not be used; the launcher's own entry has to become null by
    // itself.
    plot->destroy();
    EXPECT_EQ(launcher.comparison(4), nullptr);
    dialog->choose_menu_entry(first_comparison + 4);
    ASSERT_NE(launcher.comparison(4), nullptr);

    // Close takes every plot with it, computing or not.
    dialog->choose_menu_entry(first_comparison);
    int gone = 0;
    // Callbacks count the windows as they go, since the windows cannot be asked once they are
    // destroyed. The counter outlives the click that triggers them.
    for (int index : {0, 4}) launcher.comparison(index)->on_destroyed([&gone] { ++gone; });
    dialog->click(id_close);
    EXPECT_EQ(gone, 2);
    EXPECT_EQ(launcher.comparison(0), nullptr);
    EXPECT_TRUE(s.modals.shown.empty());
}

TEST(LauncherComparison, AMissingImageIsToldInABoxAndOpensNoPlot) {
    LauncherSession s;
    // The data directory is the session's own, which is well formed but holds no images, so the
    // configuration passes and the opening of the image fails.
    s.write_config(s.dir.path() + "/");
    LauncherDialog launcher(s.config_path);
    auto dialog = open_dialog(launcher.layout(), launcher.procedure());
    dialog->choose_menu_entry(first_comparison + 1);
    ASSERT_EQ(s.modals.shown.size(), 1u);
    EXPECT_EQ(s.modals.shown[0].name, "ErrorBox");
    // The title carries the full path tried, which shows that entry 1 maps to zone200.TOV.
    EXPECT_EQ(s.modals.shown[0].title, s.dir.path() + "/zone200.TOV");
    EXPECT_EQ(s.modals.shown[0].message, "Can't open input file.");
    EXPECT_EQ(launcher.comparison(1), nullptr);
}

}  // namespace
