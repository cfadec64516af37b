#include "application.h"

#include <QApplication>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "automation.h"
#include "help.h"

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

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

Application::Application(int& argc, char** argv) : app_(std::make_unique<QApplication>(argc, argv)) {
    // Qt gives a window without a title the program's name, and one with a
    // title the display name after it unless the title already ends so. An
    // empty display name keeps both as the program set them: a viewer without
    // a caption shows an empty title.
    QGuiApplication::setApplicationDisplayName(QStringLiteral(""));
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(style);
    install_automation();
}

Application::~Application() { shut_down_help(); }
