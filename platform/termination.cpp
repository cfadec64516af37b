/*
 * Ends the program through its event loop on a termination signal, and unlinks registered files
 * first. One handler only writes a byte to a socket pair, whose notifier then leaves the loop. The
 * other unlinks the files in the slots and passes the signal on to the action it replaced. So
 * quit_on_termination_signals() has to run before the first remove_at_termination(): called later,
 * it would replace the removing handler.
 */
#include "termination.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <climits>
#include <cstring>

namespace {

// The notifier reads end 0 and the handler writes end 1; -1 means not set up yet.
int signal_pipe[2] = {-1, -1};

void on_signal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = ::write(signal_pipe[1], &byte, 1);
}

// The files to remove, in storage a signal handler may read: a slot's path is
// written before it is marked in use and unmarked before it is changed.
struct RemovalSlot {
    std::atomic<bool> used{false};
    char path[PATH_MAX] = {};
};
std::array<RemovalSlot, 4> removal_slots;
constexpr std::array<int, 3> termination_signals = {SIGTERM, SIGINT, SIGHUP};
std::array<struct sigaction, 3> earlier_actions{};

// Runs inside a signal handler, so it reads fixed storage and atomics and allocates nothing.
void remove_then_end(int signal_number) {
    for (RemovalSlot& slot : removal_slots)
        if (slot.used.load()) ::unlink(slot.path);
    for (std::size_t k = 0; k < termination_signals.size(); ++k) {
        if (termination_signals[k] != signal_number) continue;
        const struct sigaction& earlier = earlier_actions[k];
        if (earlier.sa_handler != SIG_DFL && earlier.sa_handler != SIG_IGN) {
            earlier.sa_handler(signal_number);
            return;
        }
        if (earlier.sa_handler == SIG_IGN) return;
        ::signal(signal_number, SIG_DFL);
        ::raise(signal_number);
    }
}

void install_removal_handler() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    struct sigaction action {};
    action.sa_handler = remove_then_end;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t k = 0; k < termination_signals.size(); ++k)
        ::sigaction(termination_signals[k], &action, &earlier_actions[k]);
}

}  // namespace

// A path that is too long, or one that finds every slot taken, is not registered, and the caller
// isn't told.
void remove_at_termination(const std::string& path) {
    if (path.size() >= PATH_MAX) return;
    install_removal_handler();
    for (RemovalSlot& slot : removal_slots) {
        if (slot.used.load()) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.used.store(true);
        return;
    }
}

void forget_at_termination(const std::string& path) {
    for (RemovalSlot& slot : removal_slots)
        if (slot.used.load() && path == slot.path) slot.used.store(false);
}

void quit_on_termination_signals() {
    if (signal_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signal_pipe) != 0) return;
    auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        // This runs in the event loop, where Qt may be called; a signal handler may not do so.
        char byte = 0;
        [[maybe_unused]] ssize_t ignored = ::read(signal_pipe[0], &byte, 1);
        QCoreApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = on_signal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal_number, &action, nullptr);
}
