// A top-level window that shows one grey picture from its top-left corner,
// with a popup menu, mouse buttons, timers and commands handed to a
// procedure, as the viewer and the movie windows need.
//
// The picture is held once, one byte a pixel, with a table from its bytes to
// the greys shown (none: each byte is the grey of its value). Painting
// converts only what is on the screen, at its zoom.
//
// A zoomable window (the viewer's, the movie's) also serves the zoom
// commands and the keys + - 1 0 itself: the picture enlarged pixel by pixel
// (zoom.h), the window growing up to the screen's available area and the
// picture panning beyond (scroll bars, the middle button, the wheel; the
// wheel with Ctrl zooms about the cursor); a picture larger than the area
// opens at the largest reduction that fits. Hovering shows the position and
// value under the cursor at the bottom edge, and from 16:1 each pixel's value
// is written inside it. The caption gets "  [1:4]", "  [4:1]" away from 1:1.
#pragma once

#include <array>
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
#include "zoom.h"

struct MenuItem {
    int id = 0;  // 0: a separator
    std::string text;
    bool checkable = false;  // shows a check mark, set by set_checked
};

enum class WindowEventKind {
    left_button,   // pressed at (x, y) in the client area
    right_button,
    command,       // a menu item, or a command sent by code
    timer,
    destroy,       // the window goes, however it goes; sent once
};

// The zoom commands, the same in every zoomable window; automation names them
// by number.
inline constexpr int zoom_in_command = 270;
inline constexpr int zoom_out_command = 271;
inline constexpr int actual_size_command = 272;
inline constexpr int fit_to_screen_command = 273;
// The zoom group for the end of a popup menu: a separator, then the four.
std::vector<MenuItem> zoom_menu_items();

// From a picture's bytes to the greys shown.
using DisplayTable = std::array<std::uint8_t, 256>;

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
    bool zoomable = false;  // the zoom commands and keys, pan, read-out; larger pictures open reduced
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
    // painting, shown through `table` (none: as they are).
    void set_picture(std::span<const std::uint8_t> pixels, int width, int height, int stride,
                     const DisplayTable* table = nullptr);
    // Shows the caller's bytes without a copy: they must stay, unchanged,
    // until the window goes or another picture is set.
    void show_borrowed_picture(std::span<const std::uint8_t> pixels, int width, int height, int stride,
                               const DisplayTable* table = nullptr);
    // Paints at once what set_picture gave, without erasing first.
    void repaint_now();
    // The display value of picture pixel (x, y), for tests.
    int shown_value(int x, int y) const;

    Zoom zoom() const;
    // A new zoom, keeping the picture pixel under logical (x, y) of the view
    // where it is (none: the view's centre); the window grows or shrinks.
    void set_zoom(Zoom zoom, std::optional<std::pair<double, double>> about = std::nullopt);
    Extent pan() const;  // device pixels from the shown picture's top-left
    void set_pan(Extent pan);
    double device_pixel_ratio() const;
    Extent view_size() const;  // the logical part of the client area that shows the picture
    // The picture pixel under logical (x, y) of the client area, if any.
    std::optional<PicturePoint> picture_pixel_at(double x, double y) const;
    // What the bottom edge says of the pixel under the cursor ("" when the
    // cursor is not over the picture): "x 12  y 7  grey 200".
    std::string readout() const;
    // Called whenever the zoom or the pan changes, by the user or by code.
    void on_view_changed(std::function<void()> observer);

    // The check mark of a checkable menu item.
    void set_checked(int id, bool checked);

    // Opens the popup menu at (x, y) of the client area; a chosen item
    // arrives as its command once the menu has closed.
    void open_popup_menu(int x, int y);
    bool popup_menu_open() const;
    QWidget* popup_menu_widget() const;
    // A user's choice of a menu item, as from the open menu.
    void choose_menu_item(int id);

    // The shown picture onto the clipboard: an 8-bit indexed image of the
    // whole picture at 1:1, whatever the zoom, with a 256-entry grey palette.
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
