// Work off the GUI thread, for a computation that takes seconds: a function
// runs on a worker thread, and what it reports on the way (a step number) and
// its answer come back to the GUI thread as queued calls, in the order they
// were made, so that the windows go on being served meanwhile. The task owns
// its thread: destroying it cancels the work and waits for it to end, and
// nothing more is delivered. Nothing of Qt shows here, so dialog procedures
// may run tasks.
#pragma once

#include <functional>
#include <memory>
#include <utility>

// Called by the work on its thread: hands `step` to the GUI thread and
// returns false once the task is cancelled, when the work should stop soon.
using TaskProgress = std::function<bool(int step)>;

// The untyped core of BackgroundTask.
class TaskRunner {
public:
    // The work returns what delivers its answer, run on the GUI thread.
    using Work = std::function<std::function<void()>(const TaskProgress&)>;

    TaskRunner();
    ~TaskRunner();
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    // Starts the work unless a task is running (then false). `on_progress`
    // hears each step on the GUI thread until the task is cancelled.
    bool start(Work work, std::function<void(int step)> on_progress);
    // From now on the work's progress calls return false and no more steps
    // are delivered; the answer still is, once the work has ended.
    void cancel();
    bool cancelled() const;
    // True from start until the answer has been delivered.
    bool running() const;
    // Serves the program's windows until the answer has been delivered; at
    // once when nothing runs. The windows may cancel the task meanwhile.
    void wait();

    struct State;

private:
    std::shared_ptr<State> state_;
};

// For tests: while set, every task's thread fails to start as one the system
// refuses, and the work runs on the GUI thread.
void refuse_task_threads(bool refuse);

// A task whose work answers a T. The work must not throw: its failures travel
// in the answer (a Result).
template <class T>
class BackgroundTask {
public:
    using Work = std::function<T(const TaskProgress&)>;

    // Runs `work` on a worker thread; `on_done` gets its answer on the GUI
    // thread. False, and nothing started, while a task runs.
    bool start(Work work, std::function<void(int step)> on_progress, std::function<void(T answer)> on_done) {
        return runner_.start(
            [work = std::move(work), on_done = std::move(on_done)](const TaskProgress& progress) {
                auto answer = std::make_shared<T>(work(progress));
                return std::function<void()>([answer, on_done] { on_done(std::move(*answer)); });
            },
            std::move(on_progress));
    }
    void cancel() { runner_.cancel(); }
    bool cancelled() const { return runner_.cancelled(); }
    bool running() const { return runner_.running(); }
    void wait() { runner_.wait(); }

private:
    TaskRunner runner_;
};
