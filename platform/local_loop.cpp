/*
 * Wraps a QEventLoop whose run() hands control to the installed handler or, after telling the
 * observers, to exec(). quit() also sets a flag that is not cleared again, so a quit before run()
 * isn't lost and a loop that has quit doesn't run a second time.
 */
#include "local_loop.h"

#include <QEventLoop>
#include <QTimer>

namespace {

LocalLoopHandler& handler() {
    static LocalLoopHandler installed;
    return installed;
}

ObserverList<void(LocalLoop&)>& started_observers() {
    static ObserverList<void(LocalLoop&)> observers;
    return observers;
}

}  // namespace

struct LocalLoop::Impl {
    QEventLoop loop;
    std::function<bool(int)> commands;
    bool quit_requested = false;
    bool running = false;
};

LocalLoop::LocalLoop(std::function<bool(int id)> commands) : impl_(std::make_unique<Impl>()) {
    impl_->commands = std::move(commands);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
LocalLoop::~LocalLoop() = default;

void LocalLoop::run() {
    if (impl_->quit_requested) return;
    impl_->running = true;
    if (handler()) {
        handler()(*this);
    } else {
        started_observers().notify(*this);
        // An observer may have called quit() already; exec() would forget that and wait for
        // another.
        if (!impl_->quit_requested) impl_->loop.exec();
    }
    impl_->running = false;
}

void LocalLoop::quit() {
    impl_->quit_requested = true;
    impl_->loop.quit();
}

bool LocalLoop::running() const { return impl_->running; }

// False without a commands function, otherwise that function's own answer.
bool LocalLoop::send_command(int id) { return impl_->commands && impl_->commands(id); }

void LocalLoop::call_later(int milliseconds, std::function<void()> action) {
    // Bound to the loop's own object, so the timer goes when the loop goes.
    QTimer::singleShot(milliseconds, &impl_->loop, std::move(action));
}

void set_local_loop_handler(LocalLoopHandler handler_in) { handler() = std::move(handler_in); }

Subscription subscribe_loop_started(std::function<void(LocalLoop&)> observer) {
    return started_observers().subscribe(std::move(observer));
}
