// A top-level window that shows one grey picture unscaled from its top-left
// corner, with a popup menu, mouse buttons, timers and commands handed to a
// procedure, as the viewer and the movie windows need.
//
// The picture holds display values: each byte is shown as the grey of that
// value. Painting copies the picture as it was set; nothing is converted then.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "observers.h"
#include "window.h"

struct MenuItem {
    int id = 0;  // 0: a separator
    std::string text;
};

enum class WindowEventKind {
    left_button,   // pressed at (x, y) in the client area
    right_button,
    command,       // a menu item, or a command sent by code
    timer,
    destroy,       // the window goes, however it goes; sent once
};

struct WindowEvent {
    WindowEventKind kind = WindowEventKind::command;
    int id = 0;
    int x = 0, y = 0;
};

class PictureWindow;
using WindowProcedure = std::function<bool(PictureWindow&, const WindowEvent&)>;

struct WindowSpec {
    std::string class_name;  // "TovView", "Movies": what automation and logs call it
    std::string caption;
    std::optional<std::pair<int, int>> position;  // outer top-left in screen pixels; none: the system's choice
    int width = 0, height = 0;                    // client area in pixels (outer, with outer_size)
    bool outer_size = false;   // width and height are the whole window's, frame and caption included
    bool minimise_box = true;  // false: a caption and nothing else
    bool close_box = false;
    std::vector<MenuItem> menu;
};

class PictureWindow : public Window {
public:
    PictureWindow(WindowSpec spec, WindowProcedure procedure);
    ~PictureWindow() override;
    PictureWindow(const PictureWindow&) = delete;
    PictureWindow& operator=(const PictureWindow&) = delete;

    void show();
    const WindowSpec& spec() const;

    void set_caption(std::string_view caption);
    std::string caption() const;

    // Copies the picture (width x height bytes, rows `stride` apart) for
    // painting; the window shows it from its top-left corner, unscaled.
    void set_picture(std::span<const std::uint8_t> pixels, int width, int height, int stride);
    // Paints at once what set_picture gave, without erasing first.
    void repaint_now();
    // The display value shown at (x, y), for tests.
    int shown_value(int x, int y) const;

    // Opens the popup menu at (x, y) of the client area; a chosen item
    // arrives as its command once the menu has closed.
    void open_popup_menu(int x, int y);
    bool popup_menu_open() const;
    QWidget* popup_menu_widget() const;
    // A user's choice of a menu item, as from the open menu.
    void choose_menu_item(int id);

    // The shown picture onto the clipboard: an 8-bit indexed image of the
    // client area with a 256-entry grey palette.
    void copy_to_clipboard();

    // Events sent by code, delivered at once.
    bool send_command(int id);
    void press_left(int x, int y);
    void press_right(int x, int y);

    // The window goes: the procedure gets the destroy event, then it hides.
    void destroy();
    bool destroyed() const;

    std::pair<int, int> outer_position() const;  // top-left of the frame, screen pixels
    std::pair<int, int> client_size() const;
    bool active() const;
    void start_timer(int id, int milliseconds);
    void stop_timer(int id);

    QWidget* widget() const override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Ends the program's event loop with status 0, once the current event is done.
void post_quit();

// Hear of every picture window once it is on the screen, and once it has been
// painted for the first time.
[[nodiscard]] Subscription subscribe_window_shown(std::function<void(PictureWindow&)> observer);
[[nodiscard]] Subscription subscribe_first_paint(std::function<void(PictureWindow&)> observer);
