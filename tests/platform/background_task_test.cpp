// The background task: work on a worker thread, its steps and answer handed
// back to the GUI thread in order, cancelling, and a task destroyed mid-work.
#include "background_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Serves the GUI thread's queued calls for a while.
void serve_for(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(1ms);
    }
}

TEST(BackgroundTask, StepsAndTheAnswerArriveOnTheGuiThreadInOrder) {
    const std::thread::id gui = std::this_thread::get_id();
    BackgroundTask<int> task;
    std::vector<int> steps;
    std::optional<int> answer;
    std::thread::id worker;
    bool off_gui_thread = true, running_when_done = true;
    ASSERT_TRUE(task.start(
        [&](const TaskProgress& progress) {
            worker = std::this_thread::get_id();
            int sum = 0;
            for (int step = 1; step <= 64; step *= 2) {
                EXPECT_TRUE(progress(step));
                sum += step;
            }
            return sum;
        },
        [&](int step) {
            off_gui_thread = off_gui_thread && std::this_thread::get_id() == gui;
            steps.push_back(step);
        },
        [&](int sum) {
            answer = sum;
            running_when_done = task.running();
        }));
    EXPECT_TRUE(task.running());
    task.wait();
    EXPECT_FALSE(task.running());
    EXPECT_EQ(answer, 127);
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 4, 8, 16, 32, 64})) << "every step, before the answer";
    EXPECT_TRUE(off_gui_thread) << "the steps were heard on the GUI thread";
    EXPECT_NE(worker, gui) << "the work ran on a thread of its own";
    EXPECT_FALSE(running_when_done) << "a new task may start from the answer";
    task.wait();  // nothing runs: at once
}

// While one runs, another does not start; once its answer is in, it does.
TEST(BackgroundTask, OneTaskAtATime) {
    BackgroundTask<int> task;
    std::atomic<bool> release{false};
    std::vector<int> answers;
    auto work = [&](int value) {
        return [&release, value](const TaskProgress&) {
            while (!release) std::this_thread::sleep_for(1ms);
            return value;
        };
    };
    ASSERT_TRUE(task.start(work(1), {}, [&](int a) { answers.push_back(a); }));
    EXPECT_FALSE(task.start(work(2), {}, [&](int a) { answers.push_back(a); }));
    release = true;
    task.wait();
    ASSERT_TRUE(task.start(work(3), {}, [&](int a) { answers.push_back(a); }));
    task.wait();
    EXPECT_EQ(answers, (std::vector<int>{1, 3}));
}

// Cancelled from the GUI thread while it waits: the work's next progress call
// says stop, no step is heard after the cancel, and the answer still comes.
TEST(BackgroundTask, CancelledWorkHearsSoAndStillAnswers) {
    BackgroundTask<int> task;
    std::vector<int> heard;
    std::optional<int> answer;
    ASSERT_TRUE(task.start(
        [](const TaskProgress& progress) {
            int step = 0;
            while (progress(step)) {
                ++step;
                std::this_thread::sleep_for(1ms);
            }
            return -step;  // how far it went
        },
        [&](int step) {
            heard.push_back(step);
            if (step == 3) task.cancel();
        },
        [&](int a) { answer = a; }));
    task.wait();
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(task.cancelled());
    EXPECT_EQ(heard, (std::vector<int>{0, 1, 2, 3})) << "nothing after the cancel";
    EXPECT_LE(*answer, -4);
}

// A task destroyed while its work runs (a window closing): the destructor
// cancels, waits for the work to end, and nothing is delivered afterwards.
TEST(BackgroundTask, DestroyedMidWorkCancelsWaitsAndDeliversNothing) {
    std::atomic<bool> work_ended{false};
    std::atomic<int> steps_made{0};
    int heard = 0;
    bool answered = false;
    {
        BackgroundTask<int> task;
        ASSERT_TRUE(task.start(
            [&](const TaskProgress& progress) {
                while (progress(steps_made)) {
                    ++steps_made;
                    std::this_thread::sleep_for(1ms);
                }
                work_ended = true;
                return 0;
            },
            [&](int) { ++heard; }, [&](int) { answered = true; }));
        while (steps_made < 5) std::this_thread::sleep_for(1ms);  // steps queued, none served
    }
    EXPECT_TRUE(work_ended) << "the destructor waited for the work";
    serve_for(20ms);
    EXPECT_EQ(heard, 0) << "queued steps of a task that has gone";
    EXPECT_FALSE(answered);
}

// While the GUI thread waits for the answer, it serves other windows: a timer
// set before the wait fires during it.
TEST(BackgroundTask, WaitingServesTheWindows) {
    BackgroundTask<int> task;
    std::atomic<bool> release{false};
    bool served = false;
    QTimer::singleShot(5, [&] {
        served = true;
        release = true;
    });
    ASSERT_TRUE(task.start(
        [&](const TaskProgress&) {
            while (!release) std::this_thread::sleep_for(1ms);
            return 1;
        },
        {}, [](int) {}));
    task.wait();
    EXPECT_TRUE(served);
    EXPECT_FALSE(task.running());
}

}  // namespace

TEST(BackgroundTask, AThreadThatCannotStartLeavesTheWorkToTheGuiThread) {
    const std::thread::id gui = std::this_thread::get_id();
    refuse_task_threads(true);
    BackgroundTask<int> task;
    std::vector<int> steps;
    std::optional<int> answer;
    std::thread::id worker;
    ASSERT_TRUE(task.start(
        [&](const TaskProgress& progress) {
            worker = std::this_thread::get_id();
            for (int step = 1; step <= 3; ++step) EXPECT_TRUE(progress(step));
            return 42;
        },
        [&](int step) { steps.push_back(step); }, [&](int value) { answer = value; }));
    refuse_task_threads(false);
    EXPECT_EQ(worker, gui);
    task.wait();
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(task.running());
    ASSERT_TRUE(task.start([](const TaskProgress&) { return 7; }, {}, [&](int value) { answer = value; }))
        << "the next task starts, on a thread again";
    task.wait();
    EXPECT_EQ(answer, 7);
}
