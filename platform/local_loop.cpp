#include "local_loop.h"

#include <QEventLoop>

#include "automation.h"

namespace {

LocalLoopHandler& handler() {
    static LocalLoopHandler installed;
    return installed;
}

}  // namespace

struct LocalLoop::Impl {
    QEventLoop loop;
    bool quit_requested = false;
    bool running = false;
};

LocalLoop::LocalLoop() : impl_(std::make_unique<Impl>()) {}
LocalLoop::~LocalLoop() = default;

void LocalLoop::run(PictureWindow& window) {
    if (impl_->quit_requested) return;
    impl_->running = true;
    if (handler()) {
        handler()(*this, window);
    } else {
        automation_loop_started(*this, window, impl_->loop);
        if (!impl_->quit_requested) impl_->loop.exec();
    }
    impl_->running = false;
}

void LocalLoop::quit() {
    impl_->quit_requested = true;
    impl_->loop.quit();
}

bool LocalLoop::running() const { return impl_->running; }

void set_local_loop_handler(LocalLoopHandler handler_in) { handler() = std::move(handler_in); }
