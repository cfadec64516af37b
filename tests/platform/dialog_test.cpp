// The layer: dialogs built from tables, driven through the calls a procedure
// uses, and through the widgets a user touches.
#include "dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>

#include <stdexcept>

#include "gui_support.h"

namespace {

// Builds dialogs from a table of controls and checks both directions of the layer: the
// DialogEvents a procedure receives and the state the widgets show afterwards. Input comes either
// from Dialog calls such as click and press_enter or from Qt events and slider actions on the real
// widgets, and both must end in the same kinds of event. Most tests open this common table, whose
// ids they use directly, and pass either a small lambda or the procedure of a Recorder. The radio
// buttons 20 and 21 form one group and 31 and 32 another, with text 30 between them.
DialogTemplate test_layout() {
    DialogTemplate layout;
    layout.name = "TestBox";
    layout.caption = "Test";
    layout.width = 200;
    layout.height = 150;
    layout.controls = {
        {10, ControlKind::check_box, "&Check", 10, 10, 60, 10},
        {11, ControlKind::scroll_bar, "", 10, 25, 60, 10},
        {12, ControlKind::text_centred, "label", 80, 25, 20, 10},
        {20, ControlKind::radio_button, "a", 10, 40, 20, 10},
        {21, ControlKind::radio_button, "b", 40, 40, 20, 10},
        {30, ControlKind::text_left, "between", 10, 55, 40, 8},
        {31, ControlKind::radio_button, "c", 10, 70, 20, 10},
        {32, ControlKind::radio_button, "d", 40, 70, 20, 10},
        {40, ControlKind::edit, "", 10, 85, 60, 12, style_none, "", 5},
        {41, ControlKind::bitmap_button, "camm200", 80, 85, 20, 20},
        {1, ControlKind::push_button, "OK", 10, 120, 40, 14, style_default},
        {50, ControlKind::push_button, "off", 60, 120, 40, 14, style_disabled},
    };
    return layout;
}

// Records every event; answers as `handled` says.
struct Recorder {
    std::vector<DialogEvent> events;
    // With false, an event counts as not handled and the dialog's default action follows, as the
    // close request in the key test shows.
    bool handled = true;
    // The returned function keeps a pointer to this recorder, so declare the recorder before the
    // dialog and do not move it while the dialog is open.
    DialogProcedure procedure() {
        return [this](Dialog&, const DialogEvent& event) {
            events.push_back(event);
            return handled;
        };
    }
    // Scroll and timer events carry an id too, so the kind has to be checked before the id is
    // taken.
    std::vector<int> command_ids() const {
        std::vector<int> ids;
        for (const DialogEvent& e : events)
            if (e.kind == EventKind::command) ids.push_back(e.id);
        return ids;
    }
};

TEST(Dialog, OpensWithAnOpenEventBeforeItIsShown) {
    // Starts as true so that the test also fails if the open event never arrives.
    bool visible_at_open = true;
    auto dialog = open_dialog(test_layout(), [&](Dialog& d, const DialogEvent& e) {
        if (e.kind == EventKind::open) visible_at_open = d.widget()->isVisible();
        return true;
    });
    EXPECT_FALSE(visible_at_open);
    EXPECT_TRUE(dialog->widget()->isVisible());
    EXPECT_FALSE(dialog->enabled(50));
    EXPECT_TRUE(dialog->enabled(10));
}

TEST(Dialog, ControlsSitWhereTheirDialogUnitsSay) {
    auto dialog = open_dialog(test_layout(), [](Dialog&, const DialogEvent&) { return true; });
    const QFontMetricsF metrics(dialog->widget()->font());
    // A horizontal unit is a quarter of the average letter width, taken over the 52 letters, and a
    // vertical unit is an eighth of the font height. The label at x = 80 therefore starts 20
    // average letters from the left.
    const double x_unit = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52.0 / 4;
    const double y_unit = metrics.height() / 8.0;
    // The table holds two text controls, 12 and 30. Taking the first child works because 12 comes
    // earlier in the table.
    auto* label = dialog->widget()->findChildren<QLabel*>().front();  // "label" at 80,25; 20 x 10
    // Widgets sit on whole pixels while the units are fractions, hence the tolerance of one pixel.
    EXPECT_NEAR(label->x(), 80 * x_unit, 1.0);
    EXPECT_NEAR(label->y(), 25 * y_unit, 1.0);
    EXPECT_NEAR(label->width(), 20 * x_unit, 1.0);
    EXPECT_NEAR(dialog->widget()->width(), 200 * x_unit, 1.0);
    EXPECT_NEAR(dialog->widget()->height(), 150 * y_unit, 1.0);
}

TEST(Dialog, AutomaticControlsChangeBeforeTheirCommand) {
    Recorder recorder;
    std::vector<bool> checked_at_command;
    auto dialog = open_dialog(test_layout(), [&](Dialog& d, const DialogEvent& e) {
        // Reads the box from inside the command: it must already show the new state, true after
        // the first click and false after the second.
        if (e.kind == EventKind::command && e.id == 10) checked_at_command.push_back(d.checked(10));
        // A new function is made for each event, but they all write to the same recorder.
        return recorder.procedure()(d, e);
    });
    dialog->click(10);
    dialog->click(10);
    EXPECT_EQ(checked_at_command, (std::vector<bool>{true, false}));

    // Selects one button in each group; only the later click on 21 may clear 20.
    dialog->click(20);
    dialog->click(31);
    EXPECT_TRUE(dialog->checked(20)) << "another group does not clear it";
    EXPECT_TRUE(dialog->checked(31));
    dialog->click(21);
    EXPECT_FALSE(dialog->checked(20));
    EXPECT_TRUE(dialog->checked(21));
    dialog->click(21);
    EXPECT_TRUE(dialog->checked(21)) << "clicking a selected radio button keeps it selected";

    dialog->click(50);  // disabled: nothing
    // The list has 21 twice, since clicking a selected radio button still sends its command, and
    // 50 is absent because it is disabled.
    EXPECT_EQ(recorder.command_ids(), (std::vector<int>{10, 10, 20, 31, 21, 21}));
}

TEST(Dialog, AControlsPopupMenuSendsTheChosenEntryAsACommand) {
    DialogTemplate layout = test_layout();
    // The menu is added to a local copy of the table, so other tests see button 41 without one.
    for (ControlSpec& control : layout.controls)
        if (control.id == 41) control.menu = {{60, "First"}, {61, "Second"}};
    Recorder recorder;
    auto dialog = open_dialog(layout, recorder.procedure());
    QPushButton* button = nullptr;  // the bitmap button, which shows its text as a tool tip
    for (QPushButton* candidate : dialog->widget()->findChildren<QPushButton*>())
        if (candidate->toolTip() == "camm200") button = candidate;
    ASSERT_NE(button, nullptr);
    QContextMenuEvent right_click(QContextMenuEvent::Mouse, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
    // sendEvent returns only after the event is handled, and the test then goes on to use the
    // menu. Opening it must therefore not wait for a choice.
    QApplication::sendEvent(button, &right_click);
    ASSERT_TRUE(dialog->menu_open());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[1]->text(), "Second");
    // Triggering the entry stands for the user's click: it sends command 61 and must also close
    // the menu.
    menu->actions()[1]->trigger();
    EXPECT_FALSE(dialog->menu_open());

    EXPECT_FALSE(dialog->choose_menu_entry(62)) << "no control's entry";
    // Disabling the control blocks both routes, choosing an entry directly and opening the menu,
    // and neither may send a command.
    dialog->enable(41, false);
    EXPECT_FALSE(dialog->choose_menu_entry(60)) << "a disabled control's menu is out of reach";
    dialog->open_menu(41);
    EXPECT_FALSE(dialog->menu_open());
    dialog->enable(41, true);
    EXPECT_TRUE(dialog->choose_menu_entry(60));
    // Just two commands arrive: 61 from the popup and 60 from the direct choice after the control
    // was enabled again. The refused attempts leave no trace.
    EXPECT_EQ(recorder.command_ids(), (std::vector<int>{61, 60}));
}

TEST(Dialog, TextsAreReadWithALimit) {
    auto dialog = open_dialog(test_layout(), [](Dialog&, const DialogEvent&) { return true; });
    EXPECT_EQ(dialog->text(41), "camm200") << "a bitmap button keeps its text";
    // The limit counts characters, so 4 cuts the seven characters of camm200 to the first four.
    EXPECT_EQ(dialog->text(41, 4), "camm");
    dialog->set_text(12, "0.05%");
    EXPECT_EQ(dialog->text(12), "0.05%");
    // A text that looks like markup (a file's name, say) is shown as it is.
    dialog->set_text(12, "<b>photo</b>");
    QLabel* label = nullptr;
    for (QLabel* each : dialog->widget()->findChildren<QLabel*>())
        if (each->text() == "<b>photo</b>") label = each;
    ASSERT_NE(label, nullptr);
    // Rendered as markup, the label would drop the tags and need room for the word photo alone. A
    // width for the whole string shows that the tags are drawn as text.
    EXPECT_GE(label->sizeHint().width(), QFontMetrics(label->font()).horizontalAdvance("<b>photo</b>"));
    // The limit of 5 is the last value in the table row of control 40, and it holds for text set
    // by the program as well as for typing.
    dialog->set_text(40, "abcdefgh");
    EXPECT_EQ(dialog->text(40), "abcde") << "the edit field takes 5 characters";
    // The arguments are the first and last id of the group and then the one to select.
    dialog->check_radio(20, 21, 21);
    EXPECT_FALSE(dialog->checked(20));
    EXPECT_TRUE(dialog->checked(21));
}

TEST(Dialog, ATooltipIsShownAsItWasGiven) {
    auto dialog = open_dialog(test_layout(), [](Dialog&, const DialogEvent&) { return true; });
    EXPECT_EQ(dialog->tooltip(12), "");
    QLabel* label = nullptr;
    // The text is set only to give the loop below something by which to find the label widget of
    // control 12.
    dialog->set_text(12, "figures");
    for (QLabel* each : dialog->widget()->findChildren<QLabel*>())
        if (each->text() == "figures") label = each;
    ASSERT_NE(label, nullptr);
    dialog->set_tooltip(12, "/tmp/Pavex_AA.AAA.jpg");
    EXPECT_EQ(dialog->tooltip(12), "/tmp/Pavex_AA.AAA.jpg");
    EXPECT_EQ(label->toolTip(), "/tmp/Pavex_AA.AAA.jpg");
    // A path that looks like markup is not rendered as markup.
    dialog->set_tooltip(12, "/tmp/<b>x</b>/a.jpg");
    EXPECT_EQ(dialog->tooltip(12), "/tmp/<b>x</b>/a.jpg");
    EXPECT_NE(label->toolTip().indexOf("&lt;b&gt;x&lt;/b&gt;"), -1) << label->toolTip().toStdString();
    // An empty text must clear the widget's tool tip completely, with no leftover wrapping that
    // would still pop up.
    dialog->set_tooltip(12, "");
    EXPECT_EQ(label->toolTip(), "");
}

TEST(Dialog, ScrollBarsStandWhereTheProcedurePutsThem) {
    int stored = 0;
    auto dialog = open_dialog(test_layout(), [&](Dialog& d, const DialogEvent& e) {
        if (e.kind == EventKind::open) d.set_scroll_range(11, 0, 6);
        // The procedure owns the position: it answers line_right alone, by storing the next value
        // and putting the bar there.
        if (e.kind == EventKind::scroll && e.code == ScrollCode::line_right) d.set_scroll_position(11, ++stored);
        return true;
    });
    auto* bar = dialog->widget()->findChild<QScrollBar*>();
    ASSERT_TRUE(bar);
    // triggerAction takes the path of a user's click on the bar, so the event reaches the
    // procedure, which moves stored from 0 to 1.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(dialog->scroll_position(11), 1);
    EXPECT_EQ(bar->value(), 1);
    // Left to itself, Qt would move the bar by a page here. It must return to the last position
    // the procedure set.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);  // the procedure ignores it: the bar stays
    EXPECT_EQ(bar->value(), 1);
    dialog->set_scroll_position(11, 9);
    EXPECT_EQ(dialog->scroll_position(11), 6) << "clamped to the range";
}

TEST(Dialog, UserScrollActionsArriveAsScrollCodes) {
    Recorder recorder;
    auto dialog = open_dialog(test_layout(), [&](Dialog& d, const DialogEvent& e) {
        if (e.kind == EventKind::open) d.set_scroll_range(11, 0, 6);
        return recorder.procedure()(d, e);
    });
    auto* bar = dialog->widget()->findChild<QScrollBar*>();
    const std::pair<QAbstractSlider::SliderAction, ScrollCode> actions[] = {
        {QAbstractSlider::SliderSingleStepSub, ScrollCode::line_left},
        {QAbstractSlider::SliderSingleStepAdd, ScrollCode::line_right},
        {QAbstractSlider::SliderPageStepSub, ScrollCode::page_left},
        {QAbstractSlider::SliderPageStepAdd, ScrollCode::page_right},
        {QAbstractSlider::SliderToMinimum, ScrollCode::top},
        {QAbstractSlider::SliderToMaximum, ScrollCode::bottom},
    };
    for (auto [action, code] : actions) {
        // This also drops the open event recorded when the dialog was created, so the count of one
        // holds for the first action as well.
        recorder.events.clear();
        bar->triggerAction(action);
        // Exactly one event per action: unlike a drag, these steps are not followed by end_scroll.
        ASSERT_EQ(recorder.events.size(), 1u);
        EXPECT_EQ(recorder.events[0].kind, EventKind::scroll);
        EXPECT_EQ(recorder.events[0].id, 11);
        EXPECT_EQ(recorder.events[0].code, code);
    }
    recorder.events.clear();
    // Pressing and moving give one tracking event, and letting go gives the final position
    // followed by end_scroll, which makes three.
    bar->setSliderDown(true);
    bar->setSliderPosition(4);  // dragging the thumb
    bar->setSliderDown(false);  // and letting go
    ASSERT_EQ(recorder.events.size(), 3u);
    EXPECT_EQ(recorder.events[0].code, ScrollCode::thumb_track);
    EXPECT_EQ(recorder.events[0].thumb, 4);
    EXPECT_EQ(recorder.events[1].code, ScrollCode::thumb_position);
    EXPECT_EQ(recorder.events[2].code, ScrollCode::end_scroll);
}

TEST(Dialog, KeysAndCloseRequestsBecomeCommands) {
    Recorder recorder;
    // Must be false here, because a handled close request would not be turned into Cancel.
    recorder.handled = false;
    auto dialog = open_dialog(test_layout(), recorder.procedure());
    dialog->press_enter();
    dialog->press_escape();
    dialog->send_close();  // not handled: the dialog manager makes it Cancel
    // Enter presses the default button, id 1. Escape and the close request both arrive as 2,
    // although the table has no control with that id.
    EXPECT_EQ(recorder.command_ids(), (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(recorder.events.back().kind, EventKind::command);
    // The close event comes first and the Cancel command follows it, so a procedure can still deal
    // with the close itself.
    EXPECT_EQ(recorder.events[recorder.events.size() - 2].kind, EventKind::close);
}

TEST(Dialog, ModalRunReturnsTheResultAndSkipsADialogThatEndsAsItOpens) {
    EXPECT_EQ(run_modal_dialog(test_layout(),
                               [](Dialog& d, const DialogEvent& e) {
                                   // Nothing answers this dialog, so the call can return only
                                   // because end(7) during opening stops the run before it starts.
                                   if (e.kind == EventKind::open) d.end(7);
                                   return true;
                               }),
              7);
    ModalRecorder modals;
    // The answer acts as the user of the next modal dialog. The click ticks box 10, so the result
    // is 3; a 4 would mean the click had not taken effect.
    modals.answer([](Dialog& d) { d.click(10); d.end(d.checked(10) ? 3 : 4); });
    EXPECT_EQ(run_modal_dialog(test_layout(), [](Dialog&, const DialogEvent&) { return true; }), 3);
    ASSERT_EQ(modals.shown.size(), 1u);
    EXPECT_EQ(modals.shown[0].name, "TestBox");
}

TEST(Dialog, TimersArriveAsTimerEvents) {
    Recorder recorder;
    auto dialog = open_dialog(test_layout(), recorder.procedure());
    // The number passed here comes back as the id of the event, which is how a procedure tells its
    // timers apart.
    dialog->send_timer(100);
    ASSERT_EQ(recorder.events.back().kind, EventKind::timer);
    EXPECT_EQ(recorder.events.back().id, 100);
}

TEST(Dialog, AScrollBarCallOnAControlOfAnotherKindIsReportedNotFollowed) {
    auto dialog = open_dialog(test_layout(), [](Dialog&, const DialogEvent&) { return true; });
    EXPECT_THROW(dialog->set_scroll_range(10, 0, 5), std::logic_error);  // a check box
    EXPECT_THROW(dialog->set_scroll_position(40, 3), std::logic_error);  // an edit field
    // After both refused calls the real scroll bar must still work as usual.
    dialog->set_scroll_range(11, 0, 5);
    dialog->set_scroll_position(11, 3);
    EXPECT_EQ(dialog->scroll_position(11), 3);
}

}  // namespace
