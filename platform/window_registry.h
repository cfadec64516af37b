// The per-user registry of viewer windows, through which "Destroy All" reaches
// every viewer of the user, whatever its process or variant.
//
// A private directory (created with mode 0700; refused when it belongs to
// another user, is a link, or is open to others) holds one local socket per
// window, named by the process id. A window's server accepts connections only
// from its own user and knows one command, "destroy\n": it destroys its window
// and answers "ok\n". Because the message names the command, viewers that
// number their menu commands differently still close each other. Any other
// line that begins with "view " is handed to the window's listener, if it
// has one, and gets no answer (linked zoom).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "result.h"

// $XDG_RUNTIME_DIR/NAME, or /tmp/NAME-<uid> when there is no runtime directory.
std::string registry_directory(const std::string& name);

// Creates the directory when it is missing and checks that it is private.
Result<void> open_registry_directory(const std::string& path);

class WindowRegistry {
public:
    // Registers this process's window under `directory`; `destroy` is called
    // when another window sends "destroy".
    WindowRegistry(const std::string& directory, std::function<void()> destroy,
                   std::function<void(const std::string&)> listen = {});
    ~WindowRegistry();
    WindowRegistry(const WindowRegistry&) = delete;
    WindowRegistry& operator=(const WindowRegistry&) = delete;

    bool registered() const;
    const std::string& error() const;

    // Sends "destroy" to every other registered window and waits for each
    // answer, or a short timeout. Sockets of processes that are gone are
    // removed. Returns how many windows answered.
    int destroy_others();
    // Sends one line to every other registered window without waiting for
    // an answer; returns how many took it.
    int tell_others(const std::string& line);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
