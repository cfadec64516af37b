/*
 * Turns the directives of one environment variable into scripted answers to the program's windows.
 * install_automation fills a single settings object first and then subscribes the handlers, so
 * they find it complete. After that, control comes in through the hooks: when a dialog, picture
 * window, plot or local loop appears, its handler looks up what was asked for and plays it,
 * commands first, then the screenshot, then the close. A command can end the very window it is
 * sent to, so the handlers check again before going on. Reports go out through the trace, and
 * append_to_log, itself a trace subscriber, writes them to the file.
 */
#include "automation.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

#include "dialog.h"
#include "file_chooser.h"
#include "local_loop.h"
#include "message_box.h"
#include "picture_window.h"
#include "placement.h"
#include "process.h"
#include "rd_plot_window.h"
#include "screen_geometry.h"
#include "trace.h"

namespace {

// The parsed directives. The maps are keyed by the NAME part, and a name without an entry gets no
// action. The vectors keep ids in the order they were written, which is the order they are sent
// in. closes and popups serve as sets: the handlers test whether a key is present and do not read
// its value.
struct Automation {
    std::string log_path;
    bool boxes_ok = false;
    bool starts_logged = false;
    bool places_logged = false;
    std::map<std::string, std::vector<int>> commands;
    std::map<std::string, std::vector<std::pair<int, int>>> thumbs;  // scroll bar, position
    std::map<std::string, std::string> screenshots;
    std::map<std::string, bool> closes;
    std::map<std::string, bool> popups;
    bool quit_after_paint = false;
    std::string loop_screenshot;
    std::vector<int> loop_commands;
    std::vector<Subscription> subscriptions;  // for the program's run
};

// Built on the first call and shared by the handlers, which are plain functions with no object of
// their own to carry the settings.
Automation& automation() {
    static Automation settings;
    return settings;
}

// Empty parts are dropped, so a doubled or trailing separator adds nothing: "a;;b;" split at ";"
// gives "a" and "b".
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

// A line of automation's own in the log, beside the layer's trace.
void note(std::string_view line) { trace(line); }

// Opens and closes the file for each line, so that earlier lines are not left in a buffer if the
// program ends abruptly. Mode "a" adds to a log that already exists. Without a path, or when the
// file cannot be opened, the line is dropped; reporting that through note would lead back here
// through the trace.
void append_to_log(std::string_view line) {
    const std::string& path = automation().log_path;
    if (path.empty()) return;
    if (std::FILE* log = std::fopen(path.c_str(), "a")) {
        // A string_view need not end in a zero byte, so its length is passed as the precision.
        std::fprintf(log, "%.*s\n", int(line.size()), line.data());
        std::fclose(log);
    }
}

// "place MainBox 10 15 302 494": where a window stands on the screen, frame included.
void note_place(const std::string& name, const QWidget* widget) {
    const Box box = frame_box(widget);
    note("place " + name + " " + std::to_string(box.x) + " " + std::to_string(box.y) + " " +
         std::to_string(box.width) + " " + std::to_string(box.height));
}

// Thumbs are moved before the commands so that a clicked button finds the scroll bars already set,
// and the picture then shows the effect of both. Any of these steps may end the dialog, hence the
// ended() tests along the way.
void on_shown(Dialog& dialog) {
    Automation& a = automation();
    const std::string& name = dialog.layout().name;
    if (a.places_logged) note_place(name, dialog.widget());
    if (auto found = a.thumbs.find(name); found != a.thumbs.end())
        for (auto [id, position] : found->second)
            if (!dialog.ended() && dialog.has_control(id)) dialog.send_scroll(id, ScrollCode::thumb_position, position);
    // With "commands=MainBox:101,102", 101 is sent and then 102, unless the first ended the
    // dialog. An id that is no control of the dialog is taken for a popup menu entry.
    if (auto found = a.commands.find(name); found != a.commands.end())
        for (int id : found->second) {
            if (dialog.ended()) break;
            if (dialog.has_control(id)) dialog.click(id);
            else dialog.choose_menu_entry(id);
        }
    if (auto found = a.screenshots.find(name); found != a.screenshots.end() && !dialog.ended()) {
        if (!save_screenshot(dialog.widget(), found->second))
            note("screenshot " + found->second + " failed");
    }
    if (a.closes.contains(name) && !dialog.ended()) dialog.send_close();
}

// "{caption}" in a picture's path stands for the window's caption, kept to
// letters and digits, so that several windows of a run get pictures of their own.
std::string picture_path(std::string path, const std::string& caption) {
    // Only the first mark is replaced, and letters go to lower case: with the caption "Plot 2",
    // "out/{caption}.png" becomes "out/plot2.png".
    const auto at = path.find("{caption}");
    if (at == std::string::npos) return path;
    std::string word;
    // The casts are needed because the character functions accept no negative values, which a
    // plain char may hold for bytes beyond ASCII.
    for (char c : caption)
        if (std::isalnum(static_cast<unsigned char>(c))) word += char(std::tolower(static_cast<unsigned char>(c)));
    // 9 is the length of "{caption}".
    return path.replace(at, 9, word);
}

// A window NAME just shown or ready: its place logged, then its commands sent
// while it stands. Picture windows and plot windows alike.
template <typename AnyWindow>
void place_and_command(const std::string& name, AnyWindow& window) {
    Automation& a = automation();
    if (a.places_logged) note_place(name, window.widget());
    if (auto found = a.commands.find(name); found != a.commands.end())
        for (int id : found->second)
            if (!window.destroyed()) window.send_command(id);
}

void on_window_shown(PictureWindow& window) {
    Automation& a = automation();
    const std::string& name = window.spec().class_name;
    place_and_command(name, window);
    if (auto found = a.screenshots.find(name); found != a.screenshots.end() && !window.destroyed()) {
        const std::string path = picture_path(found->second, window.caption());
        bool saved = false;
        // The menu is a window of its own, so a grab of the picture window alone would miss it.
        // The screen is grabbed instead, over the rectangle that covers both, with 4 pixels to
        // spare on each side.
        if (a.popups.contains(name)) {
            window.open_popup_menu(90, 20);
            // Several rounds, since handling one event may queue others, such as the paints the
            // screen grab depends on.
            for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
            const QRect area = (window.widget()->frameGeometry() | window.popup_menu_widget()->geometry())
                                   .adjusted(-4, -4, 4, 4);
            saved = QGuiApplication::primaryScreen()
                        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                        .save(QString::fromStdString(path), "PNG");
        } else {
            QCoreApplication::processEvents();
            saved = save_screenshot(window.widget(), path);
        }
        if (!saved) note("screenshot " + path + " failed");
    }
    if (a.closes.contains(name) && !window.destroyed()) window.destroy();
}

// A plot window is ready once its curves are in: its commands, screenshot and
// close then find the plot drawn.
void on_plot_ready(RdPlotWindow& window) {
    Automation& a = automation();
    const std::string name = "RdPlot";
    place_and_command(name, window);
    if (auto found = a.screenshots.find(name); found != a.screenshots.end() && !window.destroyed()) {
        const std::string path = picture_path(found->second, window.caption());
        QCoreApplication::processEvents();
        if (!save_screenshot(window.widget(), path)) note("screenshot " + path + " failed");
    }
    if (a.closes.contains(name) && !window.destroyed()) window.destroy();
}

bool is_box(const Dialog& dialog) { return dialog.layout().name == "ErrorBox" || dialog.layout().name == "InfoBox"; }

// Logs the box before ending it with 1, while its texts are still there to read. A dialog that is
// not a box gets false and is left untouched.
bool answer_box(Dialog& dialog) {
    if (!is_box(dialog)) return false;
    note("box " + dialog.layout().name + " " + dialog.text(box_title_id) + " | " + dialog.text(box_message_id));
    dialog.end(1);
    return true;
}

void on_first_paint(PictureWindow&) {
    if (!automation().quit_after_paint) return;
    note("painted");
    // The exit waits until control is back in the event loop, so the paint being handled can
    // finish first.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
}

// The picture is taken before the commands are sent, because a command may end the loop.
void on_loop_started(LocalLoop& loop) {
    Automation& a = automation();
    if (a.loop_screenshot.empty() && a.loop_commands.empty()) return;
    note("loop started");
    // Once the loop serves messages, so that every window has painted.
    loop.call_later(300, [&a, &loop] {
        if (!a.loop_screenshot.empty()) {
            // Every window of the program, and no more of the screen.
            QRect area;
            // A null rectangle joined with a frame gives that frame, so the area grows from the
            // first visible window on.
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->isVisible()) area |= widget->frameGeometry();
            area = area.adjusted(-4, -4, 4, 4);
            const bool saved = QGuiApplication::primaryScreen()
                                   ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                   .save(QString::fromStdString(a.loop_screenshot), "PNG");
            if (!saved) note("screenshot " + a.loop_screenshot + " failed");
        }
        for (int id : a.loop_commands) {
            // Once a command has ended the loop, the rest are not sent. Handling events after each
            // command lets its effects come through before the next.
            if (!loop.running()) break;
            loop.send_command(id);
            QCoreApplication::processEvents();
        }
    });
}

}  // namespace

void install_automation() {
    const char* value = std::getenv("VORK_AUTOMATION");
    if (!value) return;
    Automation& a = automation();
    for (const std::string& directive : split(value, ';')) {
        // For "screenshot=MainBox:shots/a.png" the key is "screenshot", the target "MainBox" and
        // the rest "shots/a.png". Only the first "=" and the first ":" split, so a path may
        // contain more of them. A directive without "=" is all key with an empty argument, and an
        // unknown key is ignored.
        const auto equals = directive.find('=');
        const std::string key = directive.substr(0, equals);
        const std::string argument = equals == std::string::npos ? "" : directive.substr(equals + 1);
        const auto colon = argument.find(':');
        const std::string target = argument.substr(0, colon);
        const std::string rest = colon == std::string::npos ? "" : argument.substr(colon + 1);
        if (key == "log") a.log_path = argument;
        if (key == "boxes") a.boxes_ok = argument == "ok";
        if (key == "start") a.starts_logged = argument == "log";
        if (key == "places") a.places_logged = argument == "log";
        // The argument is captured by value because the chooser is called after this loop's
        // strings are gone.
        if (key == "picture") set_file_chooser([argument](Window*) { return std::optional<std::string>(argument); });
        if (key == "save_as")
            set_save_chooser([argument](Window*, const std::string&) { return std::optional<std::string>(argument); });
        // A second screenshot for the same name replaces the first, whereas repeated commands and
        // thumbs add to their lists.
        if (key == "screenshot") a.screenshots[target] = rest;
        if (key == "close") a.closes[argument] = true;
        if (key == "popup") a.popups[argument] = true;
        if (key == "quit_after_paint") a.quit_after_paint = true;
        if (key == "loop_screenshot") a.loop_screenshot = argument;
        if (key == "loop_commands")
            for (const std::string& id : split(argument, ',')) a.loop_commands.push_back(std::atoi(id.c_str()));
        if (key == "commands")
            for (const std::string& id : split(rest, ',')) a.commands[target].push_back(std::atoi(id.c_str()));
        if (key == "thumbs")
            for (const std::string& thumb : split(rest, ',')) {
                // "12@5" stores scroll bar 12 and position 5; a part without "@" is skipped.
                const auto at = thumb.find('@');
                if (at != std::string::npos)
                    a.thumbs[target].push_back({std::atoi(thumb.substr(0, at).c_str()), std::atoi(thumb.c_str() + at + 1)});
            }
    }
    a.subscriptions.push_back(subscribe_trace(append_to_log));
    if (a.boxes_ok) a.subscriptions.push_back(answer_modal_dialogs(answer_box));
    // Answering true makes the caller take the program as started, though nothing was run.
    if (a.starts_logged) set_process_starter([](std::string_view) { return true; });
    a.subscriptions.push_back(subscribe_dialog_shown(on_shown));
    a.subscriptions.push_back(subscribe_window_shown(on_window_shown));
    a.subscriptions.push_back(subscribe_first_paint(on_first_paint));
    a.subscriptions.push_back(subscribe_plot_ready(on_plot_ready));
    a.subscriptions.push_back(subscribe_loop_started(on_loop_started));
}

// window() climbs to the top-level window, so a child widget may be passed too. grab() renders the
// widgets themselves, so the picture leaves out the desktop's frame.
bool save_screenshot(QWidget* widget, const std::string& path) {
    return widget->window()->grab().save(QString::fromStdString(path), "PNG");
}
