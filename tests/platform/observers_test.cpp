// The layer's hooks: several parties watch the same event side by side, each
// for as long as it holds its subscription, and answerers of modal dialogs
// take turns, the latest first.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>
#include <vector>

#include "dialog.h"
#include "local_loop.h"
#include "observers.h"
#include "trace.h"

namespace {

// Apart from the name the layouts are identical, so the tests tell their dialogs apart by that
// name.
DialogTemplate small_layout(const std::string& name) {
    DialogTemplate layout;
    layout.name = name;
    layout.caption = "Small";
    layout.width = 100;
    layout.height = 60;
    layout.controls = {{1, ControlKind::push_button, "OK", 10, 30, 40, 14, style_default}};
    return layout;
}

// Ends no dialog itself, so a modal result such as 1, 5 or 7 comes from an answerer's end().
bool handled(Dialog&, const DialogEvent&) { return true; }

TEST(ObserverList, EveryoneSubscribedHearsAndAnUnsubscribedOneStops) {
    ObserverList<void(int)> list;
    std::vector<std::string> heard;
    Subscription first = list.subscribe([&](int n) { heard.push_back("first " + std::to_string(n)); });
    {
        // This subscription ends with the block, so event 2 reaches the first observer alone.
        const Subscription second = list.subscribe([&](int n) { heard.push_back("second " + std::to_string(n)); });
        list.notify(1);
    }
    list.notify(2);
    first.reset();
    list.notify(3);
    EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "second 1", "first 2"}));
    EXPECT_TRUE(list.empty());
}

TEST(ObserverList, AnObserverMayEndAnotherWhileTheEventIsDeliveredAndOutliveTheList) {
    // Declared before the list, so it is still there when the list has been destroyed.
    Subscription late;
    std::vector<int> heard;
    {
        ObserverList<void(int)> list;
        // Observers are called in the order they subscribed. This one runs first and drops the
        // other before its turn; otherwise -1 would stand in heard as well.
        Subscription early = list.subscribe([&](int n) {
            heard.push_back(n);
            late.reset();  // the one after it is not called any more
        });
        late = list.subscribe([&](int n) { heard.push_back(-n); });
        list.notify(1);
        // Subscribed afresh so that a live subscription is held when the block destroys the list.
        late = list.subscribe([&](int n) { heard.push_back(-n); });
    }
    late.reset();  // its list has gone: nothing to do
    EXPECT_EQ(heard, std::vector<int>{1});
}

TEST(Hooks, TwoWatchersOfShownDialogsAndTheTraceSeeTheSameDialogs) {
    std::vector<std::string> first, second, lines;
    const Subscription a = subscribe_dialog_shown([&](Dialog& d) { first.push_back(d.layout().name); });
    const Subscription b = subscribe_dialog_shown([&](Dialog& d) { second.push_back(d.layout().name); });
    const Subscription t = subscribe_trace([&](std::string_view line) { lines.emplace_back(line); });
    auto shown = open_dialog(small_layout("FirstBox"), handled);
    // Subscribed after FirstBox was opened, so it answers SecondBox, whose result is the 1 given
    // to end().
    const Subscription answering = answer_modal_dialogs([](Dialog& d) {
        d.end(1);
        return true;
    });
    EXPECT_EQ(run_modal_dialog(small_layout("SecondBox"), handled), 1);
    // SecondBox is missing here although the trace below names it: a modal dialog that an answerer
    // takes is traced but not passed to the watchers of shown dialogs.
    EXPECT_EQ(first, (std::vector<std::string>{"FirstBox"}));
    EXPECT_EQ(second, first);
    EXPECT_EQ(lines, (std::vector<std::string>{"dialog FirstBox shown: Small", "dialog SecondBox shown: Small"}));
}

TEST(Hooks, TheLatestAnswererIsAskedFirstAndOneThatDeclinesPassesTheDialogOn) {
    std::vector<std::string> asked;
    const Subscription boxes_only = answer_modal_dialogs([&](Dialog& d) {
        asked.push_back("boxes " + d.layout().name);
        // Declining means returning false without calling end(), which leaves the dialog for the
        // next answerer.
        if (d.layout().name != "ErrorBox") return false;
        d.end(5);
        return true;
    });
    {
        const Subscription everything = answer_modal_dialogs([&](Dialog& d) {
            asked.push_back("all " + d.layout().name);
            if (d.layout().name == "ErrorBox") return false;
            d.end(7);
            return true;
        });
        // The later answerer takes SetupBox with 7, so the earlier one is not asked and "boxes
        // SetupBox" never enters the list.
        EXPECT_EQ(run_modal_dialog(small_layout("SetupBox"), handled), 7);
        EXPECT_EQ(run_modal_dialog(small_layout("ErrorBox"), handled), 5);
    }
    // The later answerer has gone; the earlier one answers again as before.
    EXPECT_EQ(run_modal_dialog(small_layout("ErrorBox"), handled), 5);
    EXPECT_EQ(asked, (std::vector<std::string>{"all SetupBox", "all ErrorBox", "boxes ErrorBox", "boxes ErrorBox"}));
}

TEST(Hooks, ALoopThatStartsIsHeardAndTakesCommandsForWhatItServes) {
    std::vector<int> commands;
    // The handler refers to the loop it is given to; that works because it is called once the loop
    // runs. Its return value becomes send_command()'s: false for 1, true for 2.
    LocalLoop loop([&](int id) {
        commands.push_back(id);
        // Command 2 is what lets run() return below.
        if (id == 2) loop.quit();
        return id != 1;
    });
    int started = 0;
    const Subscription watching = subscribe_loop_started([&](LocalLoop& running) {
        ++started;
        EXPECT_EQ(&running, &loop);
        running.call_later(10, [&running] {
            EXPECT_FALSE(running.send_command(1));
            EXPECT_TRUE(running.send_command(2));
        });
    });
    loop.run();
    EXPECT_EQ(started, 1);
    // Command 1 is recorded too: a false answer does not mean that the handler was not called.
    EXPECT_EQ(commands, (std::vector<int>{1, 2}));
    EXPECT_FALSE(loop.running());
    EXPECT_FALSE(LocalLoop().send_command(1)) << "a loop without commands ignores them";
}

}  // namespace
