// Which windows a modal dialog blocks, tried with input as the window system
// delivers it: a modal dialog disables its owner and nothing else.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTextBrowser>

#include "dialog.h"
#include "gui_support.h"
#include "help.h"
#include "message_box.h"
#include "pcm_dialog.h"
#include "real_input.h"
#include "test_support.h"

namespace {

// The tests' event handlers know the buttons by id: a command from 50 is counted, and one from 1
// ends the dialog where the handler says so.
DialogTemplate small_dialog(const char* caption) {
    DialogTemplate layout;
    layout.name = "SmallBox";
    layout.caption = caption;
    layout.width = 120;
    layout.height = 60;
    layout.controls = {
        {1, ControlKind::push_button, "OK", 10, 40, 40, 14, style_default},
        {50, ControlKind::push_button, "Count", 60, 40, 40, 14},
    };
    return layout;
}

// Gives the first match among the top-level windows, hidden ones included, so the caller has to
// check visibility; null when no window holds a browser of that object name.
QTextBrowser* help_browser() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* browser = top->findChild<QTextBrowser*>(QStringLiteral("help_browser"))) return browser;
    return nullptr;
}

TEST(Modality, TheHelpWindowScrollsAndClosesWhileItsDemoDialogRuns) {
    TempDir temp;
    PcmDialog demo(DirConfig{"/opt/demo/", std::string(DATA_DIR) + "/", temp.path() + "/", "", ""});
    StartRecorder starts;
    // Both start at values the closing checks reject, because an ASSERT that fails in the script
    // leaves only the lambda and the rest of the test goes on.
    int result = -1;
    bool help_visible_at_end = true;
    {
        // The script has to be in place before run_modal_dialog, which holds this function until
        // the dialog closes; the click on Close at the script's end is what lets the run return.
        ModalScript script([&] {
            QWidget* dialog = top_level_titled("Pulse Code Modulation (PCM) - Demo");
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(activate(dialog));
            real_click(button_labelled(dialog, "Help"));
            QTextBrowser* browser = help_browser();
            ASSERT_NE(browser, nullptr);
            ASSERT_TRUE(browser->window()->isVisible());
            ASSERT_TRUE(activate(browser));
            real_click(browser->viewport());  // the text takes the keys
            ASSERT_EQ(browser->verticalScrollBar()->value(), 0);
            real_key(browser, Qt::Key_PageDown);
            EXPECT_GT(browser->verticalScrollBar()->value(), 0) << "the help window scrolls";
            real_key(browser, Qt::Key_Return);  // Enter in the help window runs nothing
            EXPECT_TRUE(starts.lines.empty());
            real_key(browser, Qt::Key_Escape);
            help_visible_at_end = browser->window()->isVisible();
            ASSERT_TRUE(activate(dialog));
            real_click(button_labelled(dialog, "Close"));
        });
        result = run_modal_dialog(demo.layout(), demo.procedure());
    }
    EXPECT_FALSE(help_visible_at_end) << "Escape closes the help window";
    EXPECT_TRUE(starts.lines.empty());
    EXPECT_NE(result, -1);
    shut_down_help();
}

TEST(Modality, ABoxBlocksTheDialogItBelongsToAndNothingElse) {
    int counted_by_owner = 0, counted_by_other = 0;
    // Each handler keeps a reference to its counter, so the counters are declared before the
    // dialogs and outlive them.
    auto count_into = [](int& counter) {
        return [&counter](Dialog&, const DialogEvent& e) {
            if (e.kind == EventKind::command && e.id == 50) ++counter;
            return true;
        };
    };
    auto owner = open_dialog(small_dialog("Owner"), count_into(counted_by_owner));
    auto other = open_dialog(small_dialog("Other"), count_into(counted_by_other));
    bool box_gone = false;
    {
        ModalScript script([&] {
            QWidget* box = nullptr;
            // The box is found by elimination, as a visible top-level window that is neither
            // dialog. A further visible window would make the choice ambiguous, the last one
            // listed winning.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top != owner->widget() && top != other->widget()) box = top;
            ASSERT_NE(box, nullptr);
            // Both clicks go out while the box is up. The one that reaches the other dialog shows
            // that clicks do arrive, so the owner's 0 comes from the blocking.
            real_click(button_labelled(owner->widget(), "Count"));
            real_click(button_labelled(other->widget(), "Count"));
            EXPECT_EQ(counted_by_owner, 0) << "the owner is blocked";
            EXPECT_EQ(counted_by_other, 1) << "another top-level dialog is not";
            ASSERT_TRUE(activate(box));
            real_key(box, Qt::Key_Return);
            box_gone = !box->isVisible();
        });
        show_error_box(owner.get(), "Box", "A message");
    }
    EXPECT_TRUE(box_gone) << "Enter closes the box";
    // The count is 1 after two clicks on the owner: the one made during the block was dropped, not
    // kept for later.
    real_click(button_labelled(owner->widget(), "Count"));
    EXPECT_EQ(counted_by_owner, 1) << "the owner takes clicks again once its box is gone";
}

TEST(Modality, ADialogWithoutAnOwnerBlocksNobody) {
    int counted = 0;
    auto first = open_dialog(small_dialog("First"), [&](Dialog&, const DialogEvent& e) {
        if (e.kind == EventKind::command && e.id == 50) ++counted;
        return true;
    });
    int result = -1;
    {
        ModalScript script([&] {
            // The click on Count has to come first: OK ends Main, and after that it would prove
            // nothing about a running modal dialog.
            real_click(button_labelled(first->widget(), "Count"));
            real_click(button_labelled(top_level_titled("Main"), "OK"));
        });
        result = run_modal_dialog(small_dialog("Main"), [](Dialog& d, const DialogEvent& e) {
            if (e.kind == EventKind::command && e.id == 1) d.end(1);
            return true;
        });
    }
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(result, 1);
}

}  // namespace
