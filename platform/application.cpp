#include "application.h"

#include <QApplication>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "automation.h"
#include "help.h"
#include "message_box.h"

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Qt cannot carry an exception through its event loop: one that left a
// handler would end the program. Memory that runs short where no command
// looked for it ends the event instead, with the program's box.
class GuardedApplication final : public QApplication {
public:
    GuardedApplication(int& argc, char** argv, std::string memory_message)
        : QApplication(argc, argv), memory_message_(std::move(memory_message)) {}

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::bad_alloc&) {
            show_error_box(nullptr, std::nullopt, memory_message_);
            return true;
        }
    }

private:
    std::string memory_message_;
};

}  // namespace

bool gui_available() {
    const std::string platform = environment("QT_QPA_PLATFORM");
    const std::string name = platform.substr(0, platform.find(':'));
    if (name == "offscreen" || name == "minimal" || name == "vnc" || name == "linuxfb" || name == "eglfs")
        return true;
    if (name == "xcb") return !environment("DISPLAY").empty();
    if (name.rfind("wayland", 0) == 0) return !environment("WAYLAND_DISPLAY").empty();
    return !environment("DISPLAY").empty() || !environment("WAYLAND_DISPLAY").empty();
}

void report_toolkit_missing() {
    std::fprintf(stderr, "%.*s\n", int(toolkit_missing_message.size()), toolkit_missing_message.data());
}

Application::Application(int& argc, char** argv, std::string memory_message)
    : app_(std::make_unique<GuardedApplication>(argc, argv, std::move(memory_message))) {
    // Qt gives a window without a title the program's name, and one with a
    // title the display name after it unless the title already ends so. An
    // empty display name keeps both as the program set them: a viewer without
    // a caption shows an empty title.
    QGuiApplication::setApplicationDisplayName(QStringLiteral(""));
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(style);
    install_automation();
}

Application::~Application() { shut_down_help(); }
