// A message loop of a command's own: while a command waits for the user (the
// motion demo's movie), every window of the program goes on being served,
// the command's own dialog included, until quit().
#pragma once

#include <functional>
#include <memory>

class PictureWindow;

class LocalLoop {
public:
    LocalLoop();
    ~LocalLoop();
    LocalLoop(const LocalLoop&) = delete;
    LocalLoop& operator=(const LocalLoop&) = delete;

    // Serves messages until quit(); returns at once when quit() came first.
    // `window` stands for the loop in automation (commands go to it).
    void run(PictureWindow& window);
    void quit();
    bool running() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The seam for tests: when set, run() calls it instead of serving messages;
// it drives the windows and ends with the command that quits the loop.
using LocalLoopHandler = std::function<void(LocalLoop&, PictureWindow&)>;
void set_local_loop_handler(LocalLoopHandler handler);
