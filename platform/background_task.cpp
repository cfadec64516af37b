#include "background_task.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <atomic>
#include <new>
#include <system_error>
#include <thread>

// Shared by the task, its worker and the calls queued for the GUI thread, so
// that a call still queued when the task has gone finds it gone.
struct TaskRunner::State {
    std::atomic<bool> cancelled{false};
    // The rest belongs to the GUI thread.
    bool alive = true;
    bool running = false;
    std::function<void(int)> on_progress;
    std::thread worker;
    QEventLoop* waiting = nullptr;
};

namespace {

// Queued on the application object, which outlives every task: the call runs
// on the GUI thread when its turn comes.
void on_gui_thread(std::function<void()> call) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
}

std::atomic<bool> refusing_threads{false};

}  // namespace

TaskRunner::TaskRunner() : state_(std::make_shared<State>()) {}

TaskRunner::~TaskRunner() {
    state_->alive = false;
    state_->cancelled = true;
    if (state_->worker.joinable()) state_->worker.join();
}

bool TaskRunner::start(Work work, std::function<void(int)> on_progress) {
    State& state = *state_;
    if (state.running) return false;
    if (state.worker.joinable()) state.worker.join();  // ended, its answer delivered
    state.running = true;
    state.cancelled = false;
    state.on_progress = std::move(on_progress);
    std::shared_ptr<State> shared = state_;
    auto run = [shared, work = std::move(work)] {
        const TaskProgress progress = [shared](int step) {
            if (shared->cancelled) return false;
            on_gui_thread([shared, step] {
                if (shared->alive && !shared->cancelled && shared->on_progress) shared->on_progress(step);
            });
            return true;
        };
        std::function<void()> deliver = work(progress);
        on_gui_thread([shared, deliver = std::move(deliver)] {
            if (!shared->alive) return;
            if (shared->worker.joinable()) shared->worker.join();  // its work is done; it only has to return
            shared->running = false;
            shared->on_progress = nullptr;
            if (shared->waiting) shared->waiting->quit();
            deliver();
        });
    };
    // A thread the system will not start (no memory for its stack, the thread
    // limit) leaves the work to the GUI thread: the windows wait for it, but
    // the answer and its steps arrive as they would.
    try {
        if (refusing_threads.load()) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        state.worker = std::thread(run);
    } catch (const std::system_error&) {
        run();
    } catch (const std::bad_alloc&) {
        run();
    }
    return true;
}

void refuse_task_threads(bool refuse) { refusing_threads.store(refuse); }

void TaskRunner::cancel() { state_->cancelled = true; }

bool TaskRunner::cancelled() const { return state_->cancelled; }

bool TaskRunner::running() const { return state_->running; }

void TaskRunner::wait() {
    if (!state_->running || state_->waiting) return;
    std::shared_ptr<State> shared = state_;
    QEventLoop loop;
    shared->waiting = &loop;
    loop.exec();
    shared->waiting = nullptr;
}
