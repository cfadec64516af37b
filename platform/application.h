// The program's connection to the desktop: the toolkit check that every
// program makes first, and the application object the dialogs live in.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class QApplication;

inline constexpr std::string_view toolkit_missing_message = "I am awfully sorry, but `BorDlg' was not imported!";

// Whether a GUI can be started: a display to connect to, or a platform that
// needs none (offscreen, for tests).
bool gui_available();

// Prints toolkit_missing_message on standard error: with no display there is
// no screen to show a box on.
void report_toolkit_missing();

class Application {
public:
    // `memory_message` is the box shown when an event's handling runs out
    // of memory that no command of the program checked for.
    Application(int& argc, char** argv, std::string memory_message = "GlobalAllocPtr failed.");
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

private:
    std::unique_ptr<QApplication> app_;
};
