/*
 * Lets the viewer processes of one user reach each other through a directory of local sockets,
 * each named by its process id. The constructor checks the directory, binds and listens, and a Qt
 * notifier then calls serve() for incoming connections. Calls to others go the opposite way:
 * for_others() walks the directory, send_line() talks to one socket, and its outcome decides
 * whether the entry is counted, left or unlinked. A registry whose set-up failed keeps the reason
 * in error, but can still send to others.
 */
#include "window_registry.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

constexpr int connect_timeout_ms = 1000;
constexpr int answer_timeout_ms = 3000;

// A file descriptor that closes itself.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    // Not copyable, as two owners would close the same descriptor twice, and the number might by
    // then belong to another file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

bool socket_address(const std::string& path, sockaddr_un& address) {
    // The terminating zero needs a place too, so a path exactly as long as sun_path is refused
    // instead of being cut short.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The kernel supplies the peer's user id, so the other side can't claim one in its message.
bool same_user_peer(int fd) {
    struct ucred peer {};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::geteuid();
}

bool wait_for(int fd, short events, int timeout_ms) {
    pollfd entry{fd, events, 0};
    int ready = 0;
    do ready = ::poll(&entry, 1, timeout_ms);
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}

// Reads one short line, waiting at most `timeout_ms` for it.
std::string read_line(int fd, int timeout_ms) {
    std::string line;
    char c = 0;
    // Stops at 64 characters, a timeout, an error or the end of the stream. The text then comes
    // back without its newline, and callers, who compare or check the newline, don't take it for a
    // whole line.
    while (line.size() < 64 && wait_for(fd, POLLIN, timeout_ms) && ::read(fd, &c, 1) == 1) {
        line.push_back(c);
        if (c == '\n') break;
    }
    return line;
}

bool write_all(int fd, std::string_view text) {
    // MSG_NOSIGNAL turns a closed peer into an error return where SIGPIPE would end the program. A
    // partial send counts as failure.
    return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
}

bool all_digits(const std::string& name) {
    return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

// The difference between silent and gone matters: for_others() unlinks the socket of a gone window
// but leaves a silent one, which may only be busy.
enum class Reached { answered, silent, gone };

// Sends `line` to the window at `path`, and waits for its "ok" when asked to.
Reached send_line(const std::string& path, std::string_view line, bool await_answer, int connect_ms) {
    sockaddr_un address{};
    if (!socket_address(path, address)) return Reached::silent;
    Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.valid()) return Reached::silent;
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Refused means that the socket file exists but nobody listens on it; ENOENT means that it
        // vanished since the directory was read.
        if (errno == ECONNREFUSED || errno == ENOENT) return Reached::gone;
        if (errno != EINPROGRESS && errno != EAGAIN) return Reached::silent;
        if (!wait_for(fd.get(), POLLOUT, connect_ms)) return Reached::silent;
    }
    if (!write_all(fd.get(), line)) return Reached::silent;
    // Without an answer to wait for, answered says only that the line was sent whole.
    if (!await_answer) return Reached::answered;
    return read_line(fd.get(), answer_timeout_ms) == "ok\n" ? Reached::answered : Reached::silent;
}

}  // namespace

std::string registry_directory(const std::string& name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return std::string(runtime) + "/" + name;
    return "/tmp/" + name + "-" + std::to_string(::geteuid());
}

Result<void> open_registry_directory(const std::string& path) {
    // An existing directory is accepted here and judged by the checks below.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return Failure{path + ": cannot create it: " + std::strerror(errno)};
    struct stat info {};
    // lstat doesn't follow a link, so a link to a directory fails the S_ISDIR test.
    if (::lstat(path.c_str(), &info) != 0) return Failure{path + ": " + std::strerror(errno)};
    if (!S_ISDIR(info.st_mode)) return Failure{path + " is not a directory"};
    if (info.st_uid != ::geteuid()) return Failure{path + " belongs to another user"};
    // No bit for group or others may be set: 0700 & 077 is 0, while 0750 leaves 050 and is
    // refused.
    if (info.st_mode & 077) return Failure{path + " is open to other users"};
    return {};
}

struct WindowRegistry::Impl {
    std::string directory;
    std::string own_path;
    std::function<void()> destroy;
    std::function<void(const std::string&)> listen;
    std::unique_ptr<Descriptor> listener;
    // Declared after listener and so destroyed before it: the notifier is gone by the time its
    // descriptor closes.
    std::unique_ptr<QSocketNotifier> notifier;
    std::string error;

    void serve() {
        Descriptor peer(::accept4(listener->get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!peer.valid() || !same_user_peer(peer.get())) return;
        const std::string line = read_line(peer.get(), connect_timeout_ms);
        if (line == "destroy\n") {
            // The answer follows the call, so "ok" tells the sender that destroy has returned.
            destroy();
            write_all(peer.get(), "ok\n");
        } else if (listen && line.starts_with("view ") && line.ends_with('\n')) {
            listen(line);
        }
    }

    // Every other window's socket, once each; sockets of processes that are
    // gone are removed on the way.
    template <class Reach>
    int for_others(Reach reach) {
        if (!open_registry_directory(directory)) return 0;
        int answered = 0;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(directory, ignored)) {
            const std::string name = entry.path().filename().string();
            const std::string path = entry.path().string();
            // Names that aren't all digits are no window's socket and stay untouched; the own path
            // is left out so that a window doesn't message itself.
            if (!all_digits(name) || path == own_path) continue;
            // Signal 0 only tests whether the process exists. Just ESRCH proves it gone; a process
            // that may not be signalled still counts as alive.
            if (::kill(pid_t(std::atol(name.c_str())), 0) != 0 && errno == ESRCH) {
                ::unlink(path.c_str());
                continue;
            }
            // Gone can still come up here: the id may have passed to a new process that doesn't
            // listen on the old socket.
            switch (reach(path)) {
                case Reached::answered: ++answered; break;
                case Reached::gone: ::unlink(path.c_str()); break;
                case Reached::silent: break;
            }
        }
        return answered;
    }
};

WindowRegistry::WindowRegistry(const std::string& directory, std::function<void()> destroy,
                               std::function<void(const std::string&)> listen)
    : impl_(std::make_unique<Impl>()) {
    impl_->directory = directory;
    impl_->destroy = std::move(destroy);
    impl_->listen = std::move(listen);
    if (auto opened = open_registry_directory(directory); !opened) {
        impl_->error = opened.error();
        return;
    }
    impl_->own_path = directory + "/" + std::to_string(::getpid());
    sockaddr_un address{};
    if (!socket_address(impl_->own_path, address)) {
        impl_->error = impl_->own_path + ": the path is too long for a socket";
        return;
    }
    // Non-blocking, so that accept in serve() returns at once if the waiting connection has gone.
    auto listener = std::make_unique<Descriptor>(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    ::unlink(impl_->own_path.c_str());  // left by a dead process of this id
    // The mode is narrowed before listen, so no connection can be made while the socket file has
    // wider permissions.
    if (!listener->valid() ||
        ::bind(listener->get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(impl_->own_path.c_str(), 0600) != 0 || ::listen(listener->get(), 8) != 0) {
        impl_->error = impl_->own_path + ": " + std::strerror(errno);
        ::unlink(impl_->own_path.c_str());
        return;
    }
    impl_->listener = std::move(listener);
    impl_->notifier = std::make_unique<QSocketNotifier>(impl_->listener->get(), QSocketNotifier::Read);
    QObject::connect(impl_->notifier.get(), &QSocketNotifier::activated, [impl = impl_.get()] { impl->serve(); });
}

WindowRegistry::~WindowRegistry() {
    // Only a registry that got as far as listening owns the socket file.
    if (impl_->listener) ::unlink(impl_->own_path.c_str());
}

bool WindowRegistry::registered() const { return impl_->listener != nullptr; }
const std::string& WindowRegistry::error() const { return impl_->error; }

int WindowRegistry::destroy_others() {
    // Windows are asked one after another, so the waits for slow ones add up.
    return impl_->for_others(
        [](const std::string& path) { return send_line(path, "destroy\n", true, connect_timeout_ms); });
}

int WindowRegistry::tell_others(const std::string& line) {
    // Sent as the view changes, so a window that is slow to take it is passed by.
    constexpr int brief_connect_ms = 100;
    return impl_->for_others([&line](const std::string& path) { return send_line(path, line, false, brief_connect_ms); });
}
