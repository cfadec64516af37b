// The viewer's window, class "TovView": the image shown through 128 greys in a
// window whose client area is exactly the image at 1:1 (zoomed, panned and
// reduced to fit as picture_window.h says), a popup menu on the left button,
// and the menu's commands.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "picture_window.h"
#include "tov_file.h"
#include "viewer_variant.h"

// Link Zoom, after the zoom group: every viewer of the user with a picture of
// this size follows this one's zoom and position while it is checked.
inline constexpr int link_zoom_command = 274;

struct ImageWindowSetup {
    ViewerVariant variant = ViewerVariant::a;
    std::string caption;
    std::optional<std::pair<int, int>> position;  // none: the system's choice
    std::string spectrum_prefix;
    std::string file_name;     // the file shown: Save As offers its name
    bool handed_over = false;  // the viewer deletes that file when it ends: Save As never writes it
    std::function<int()> destroy_others;  // Destroy All: every other viewer window
    std::function<int(const std::string&)> tell_others;  // a line to every other viewer window
};

std::vector<MenuItem> viewer_menu(ViewerVariant variant);

// The Statistics box's message.
struct ImageStatistics;
std::string statistics_text(const ImageStatistics& statistics);

class ImageWindow {
public:
    // Reads the image through `row_buffer` (at least one row) and prepares
    // what the window shows. None, after the "Out of memory!" box, when the
    // pixels cannot be held.
    static std::unique_ptr<ImageWindow> create(TovFile& image, ImageSize size, std::span<std::uint8_t> row_buffer,
                                               ImageWindowSetup setup);

    PictureWindow& window() { return *window_; }
    void show() { window_->show(); }

    // The bytes behind the display: grey values in the variants with a
    // spectrum, display values in variant C; rows `stride` apart. The window
    // shows them without a copy.
    std::span<const std::uint8_t> pixels() const { return pixels_; }
    int stride() const { return stride_; }
    bool help_open() const { return help_open_; }
    bool spectrum_done() const { return !spectrum_.empty(); }
    bool zoom_linked() const { return linked_; }
    // Another viewer's view ("view ..." line): followed when its picture is
    // the size of this one's.
    void follow(const std::string& line);
    // Histogram windows opened from this one; they go with it.
    std::span<const std::unique_ptr<PictureWindow>> histograms() const { return histograms_; }

    ImageWindow(TovFile& image, ImageSize size, std::span<std::uint8_t> row_buffer, ImageWindowSetup setup);

private:
    bool handle(PictureWindow& window, const WindowEvent& event);
    void command(int id);
    std::vector<std::uint8_t> grey_values();
    void tell_view();

    TovFile& image_;
    ImageSize size_;
    ImageWindowSetup setup_;
    ViewerCommands ids_;
    int stride_;
    std::vector<std::uint8_t> pixels_;
    bool help_open_ = false;
    std::vector<std::uint8_t> spectrum_;  // made by the first "Compute FFT", written by every one
    bool linked_ = false;
    bool following_ = false;  // a followed view is not told on
    std::vector<std::unique_ptr<PictureWindow>> histograms_;
    std::unique_ptr<PictureWindow> window_;
};
