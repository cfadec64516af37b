// A message loop of a command's own: while a command waits for the user (the
// motion demo's movie), every window of the program goes on being served,
// the command's own dialog included, until quit().
#pragma once

#include <functional>
#include <memory>

#include "observers.h"

class LocalLoop {
public:
    // Commands sent to the loop go to `commands` (the menu of the windows it
    // serves), which returns whether it handled them; without it they are ignored.
    explicit LocalLoop(std::function<bool(int id)> commands = {});
    ~LocalLoop();
    LocalLoop(const LocalLoop&) = delete;
    LocalLoop& operator=(const LocalLoop&) = delete;

    // Serves messages until quit(); returns at once when quit() came first.
    void run();
    void quit();
    bool running() const;

    // A menu command in the user's place, to what the loop serves.
    bool send_command(int id);
    // Calls `action` once, `milliseconds` after now, unless the loop has gone by then.
    void call_later(int milliseconds, std::function<void()> action);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The seam for tests: when set, run() calls it instead of serving messages;
// it drives the windows and ends with the command that quits the loop.
using LocalLoopHandler = std::function<void(LocalLoop&)>;
void set_local_loop_handler(LocalLoopHandler handler);

// Hears of every loop that starts serving messages, just before it does.
[[nodiscard]] Subscription subscribe_loop_started(std::function<void(LocalLoop&)> observer);
