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

struct ImageWindowSetup {
    ViewerVariant variant = ViewerVariant::a;
    std::string caption;
    std::optional<std::pair<int, int>> position;  // none: the system's choice
    std::string spectrum_prefix;
    std::function<int()> destroy_others;  // Destroy All: every other viewer window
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
    // spectrum (their spectrum after the first "Compute FFT", when the window
    // takes a copy of what it shows), display values in variant C; rows
    // `stride` apart. The window shows them without a copy until then.
    std::span<const std::uint8_t> pixels() const { return pixels_; }
    int stride() const { return stride_; }
    bool help_open() const { return help_open_; }
    bool spectrum_done() const { return spectrum_done_; }
    // Histogram windows opened from this one; they go with it.
    std::span<const std::unique_ptr<PictureWindow>> histograms() const { return histograms_; }

    ImageWindow(TovFile& image, ImageSize size, std::span<std::uint8_t> row_buffer, ImageWindowSetup setup);

private:
    bool handle(PictureWindow& window, const WindowEvent& event);
    void command(int id);
    std::vector<std::uint8_t> grey_values();

    TovFile& image_;
    ImageSize size_;
    ImageWindowSetup setup_;
    ViewerCommands ids_;
    int stride_;
    std::vector<std::uint8_t> pixels_;
    bool help_open_ = false;
    bool spectrum_done_ = false;  // pixels_ hold the spectrum from then on
    std::vector<std::unique_ptr<PictureWindow>> histograms_;
    std::unique_ptr<PictureWindow> window_;
};
