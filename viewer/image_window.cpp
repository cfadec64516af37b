/*
 * Loads an open TOV image into memory, shows it in a window and carries out the commands of that
 * window's menu. The constructor reads the rows once into a padded buffer that the window then
 * draws from directly, so buffer and window have to live and die together. Window events arrive in
 * handle, which passes menu choices on to command. Statistics, histogram, log spectrum and Save As
 * go back to the file for grey values, while Compute FFT uses the buffer. Linked zooming runs both
 * ways: tell_view sends this window's view out and follow applies one that came in.
 */
#include "image_window.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#include "about_box.h"
#include "grey.h"
#include "help.h"
#include "help_topics.h"
#include "histogram_window.h"
#include "message_box.h"
#include "spectrum_command.h"
#include "trace.h"
#include "memory_seam.h"
#include "save_as.h"

std::vector<MenuItem> viewer_menu(ViewerVariant variant) {
    const ViewerCommands ids = viewer_commands(variant);
    std::vector<MenuItem> menu;
    auto add = [&menu](int id, const char* text) {
        // The separator goes before each item but the first, so the menu starts cleanly whether
        // Compute FFT or Info leads it.
        if (!menu.empty()) menu.push_back({0, ""});
        menu.push_back({id, text});
    };
    if (has_spectrum(variant)) add(ids.compute_fft, "Compute FFT");
    add(ids.info, "Info");
    add(ids.copy, "Copy2Clipboard");
    add(ids.destroy, "Destroy");
    add(ids.destroy_all, "Destroy All");
    add(ids.help, "Help Page of Tov_View");
    add(ids.about, "About Tov_View");
    add(ids.statistics, "Statistics");
    add(ids.histogram, "Histogram");
    add(viewer_save_as, "Save As...");
    if (has_spectrum(variant)) add(viewer_log_spectrum, "Log Spectrum");
    for (MenuItem& item : zoom_menu_items()) menu.push_back(std::move(item));
    menu.push_back({link_zoom_command, "Link Zoom", true});
    return menu;
}

std::string statistics_text(const ImageStatistics& statistics) {
    char text[160];
    std::snprintf(text, sizeof text, "Mean: %.2f   Std. dev.: %.2f\nMin: %d   Max: %d\nEntropy: %.2f bits/pixel",
                  statistics.mean, statistics.standard_deviation, statistics.minimum, statistics.maximum,
                  statistics.entropy);
    return text;
}

namespace {

// The name Save As offers first: the shown file's, as a PNG.
std::string suggested_name(const std::string& file_name) {
    // "scans/a.b.tov" gives "a.b.png", as only the last extension is replaced; a path ending in a
    // slash has no file name and gives "picture.png".
    std::filesystem::path name = std::filesystem::path(file_name).filename();
    if (name.empty()) name = "picture";
    return name.replace_extension(".png").string();
}

const DisplayTable& display_table() {
    // Built on first use and then kept for the whole run: the window is given this table's
    // address, so it must not be a local or a temporary.
    static const DisplayTable table = [] {
        DisplayTable greys{};
        for (int v = 0; v < 256; ++v) greys[std::size_t(v)] = display_grey(std::uint8_t(v));
        return greys;
    }();
    return table;
}

std::vector<std::uint8_t> reserve_pixels(std::size_t bytes) {
    // Throws the same exception as a failed allocation, so create needs only one handler for both.
    // The vector starts zeroed, which leaves the padding byte of odd-width rows at 0.
    if (!memory_available(bytes)) throw std::bad_alloc();
    return std::vector<std::uint8_t>(bytes);
}

}  // namespace

std::unique_ptr<ImageWindow> ImageWindow::create(TovFile& image, ImageSize size, std::span<std::uint8_t> row_buffer,
                                                 ImageWindowSetup setup) {
    try {
        return std::make_unique<ImageWindow>(image, size, row_buffer, std::move(setup));
    } catch (const std::bad_alloc&) {
        show_error_box(nullptr, std::nullopt, "Out of memory!");
        return nullptr;
    }
}

// Members are initialised in the order the class declares them: ids_ needs setup_, and pixels_
// needs stride_, so those declarations must not be reordered. The parameter setup is moved from
// here; use setup_ afterwards. The stride rounds the width up to an even number: 5 columns give 6,
// 6 stay 6.
ImageWindow::ImageWindow(TovFile& image, ImageSize size, std::span<std::uint8_t> row_buffer, ImageWindowSetup setup)
    : image_(image),
      size_(size),
      setup_(std::move(setup)),
      ids_(viewer_commands(setup_.variant)),
      stride_((size.columns + 1) & ~1),
      pixels_(reserve_pixels(std::size_t(stride_) * std::size_t(size.rows))) {
    // The variants with a spectrum keep the grey values, which the transform
    // needs, and the window shows them through the display greys; variant C
    // keeps only what it shows. Either way the picture is held once.
    const bool keep_grey = has_spectrum(setup_.variant);
    for (int r = 0; r < size.rows; ++r) {
        tov_read_row(image_, std::uint32_t(r), row_buffer);
        std::uint8_t* row = pixels_.data() + std::size_t(r) * std::size_t(stride_);
        if (keep_grey) std::memcpy(row, row_buffer.data(), std::size_t(size.columns));
        else
            for (int c = 0; c < size.columns; ++c) row[c] = display_grey(row_buffer[c]);
    }

    WindowSpec spec;
    spec.class_name = "TovView";
    spec.caption = setup_.caption;
    spec.position = setup_.position;
    spec.width = size.columns;
    spec.height = size.rows;
    spec.menu = viewer_menu(setup_.variant);
    spec.zoomable = true;
    // The handler keeps this pointer, so the object must stay at one address for as long as the
    // window exists.
    window_ = std::make_unique<PictureWindow>(
        spec, [this](PictureWindow& window, const WindowEvent& event) { return handle(window, event); });
    // The window borrows pixels_, which must therefore never be resized or reassigned. window_ is
    // declared last in the class and so is destroyed before the bytes it shows. Without a spectrum
    // the bytes are display values already, and a table would map them twice.
    window_->show_borrowed_picture(pixels_, size.columns, size.rows, stride_, keep_grey ? &display_table() : nullptr);
    window_->on_view_changed([this] {
        if (linked_ && !following_) tell_view();
    });
}

void ImageWindow::tell_view() {
    // Calling an empty std::function would throw, and the setup may come without one.
    if (!setup_.tell_others) return;
    const PictureWindow& window = *window_;
    const Zoom zoom = window.zoom();
    const double ratio = window.device_pixel_ratio();
    setup_.tell_others(linked_view_line({{size_.columns, size_.rows},
                                         zoom,
                                         view_origin(window.pan().width, zoom, ratio),
                                         view_origin(window.pan().height, zoom, ratio)}));
}

// Does not ask whether Link Zoom is checked here: the sender's check mark decides. The view
// travels as an origin that each viewer turns into a pan with its own device pixel ratio.
void ImageWindow::follow(const std::string& line) {
    const auto view = parse_linked_view_line(line);
    if (!view || view->picture != Extent{size_.columns, size_.rows} || window_->destroyed()) return;
    // Keeps the view-changed callback quiet during the two calls below; otherwise two linked
    // viewers would keep answering each other. It covers only callbacks that run inside those
    // calls.
    following_ = true;
    PictureWindow& window = *window_;
    const double ratio = window.device_pixel_ratio();
    window.set_zoom(view->zoom);
    window.set_pan({pan_for_origin(view->x, view->zoom, ratio), pan_for_origin(view->y, view->zoom, ratio)});
    following_ = false;
    trace("window TovView follows " + std::to_string(view->zoom.enlarge) + ":" + std::to_string(view->zoom.reduce) +
          " pan " + std::to_string(window.pan().width) + " " + std::to_string(window.pan().height));
}

// The result is packed, without the stride's padding: a 5 x 3 picture gives 15 values here but
// takes 18 bytes in pixels_. Each call reads the file again, so the image must still be open.
std::vector<std::uint8_t> ImageWindow::grey_values() {
    // From the file: the window's own bytes may be display values or a spectrum.
    std::vector<std::uint8_t> values(size_.pixels());
    tov_read_image(image_, size_, values);
    return values;
}

bool ImageWindow::handle(PictureWindow& window, const WindowEvent& event) {
    switch (event.kind) {
        case WindowEventKind::left_button: window.open_popup_menu(event.x, event.y); return true;
        case WindowEventKind::command: command(event.id); return true;
        case WindowEventKind::destroy:
            // Help is closed only if this window opened it, and before the quit is posted that
            // ends the event loop.
            if (help_open_) quit_help(&window);
            post_quit();
            return true;
        default: return false;  // a right click does nothing
    }
}

void ImageWindow::command(int id) {
    PictureWindow& window = *window_;
    // Separators carry id 0, so a compute_fft of 0 must not count as a match.
    if (id == ids_.compute_fft && ids_.compute_fft != 0) {
        // spectrum_ goes by reference: the first call fills it and later ones reuse it, though
        // each still writes a new file. The transform is centred in variant a only.
        launch_spectrum_viewer(window,
                               {image_.header, size_, pixels_, stride_, setup_.variant == ViewerVariant::a, spectrum_},
                               setup_.spectrum_prefix);
    } else if (id == ids_.info) {
        char text[64];
        std::snprintf(text, sizeof text, "ImgNcol: %d   ImgNrow: %d", tov_columns(image_), tov_rows(image_));
        show_info_box(&window, setup_.caption, text);
    } else if (id == ids_.copy) {
        window.copy_to_clipboard();
    } else if (id == ids_.destroy) {
        window.destroy();
    } else if (id == ids_.destroy_all) {
        // The others go first, since destroying this window makes handle post the quit.
        if (setup_.destroy_others) setup_.destroy_others();
        window.destroy();
    } else if (id == ids_.help) {
        if (show_help_topic(&window, help_viewer)) help_open_ = true;
    } else if (id == ids_.about) {
        show_about_box(&window, "About TOV_VIEW", "TOV_VIEW Application");
    } else if (id == ids_.statistics) {
        show_info_box(&window, setup_.caption, statistics_text(image_statistics(grey_values())));
    } else if (id == link_zoom_command) {
        linked_ = !linked_;
        window.set_checked(id, linked_);
        // Sends the view at once, so the others line up without waiting for the next zoom or pan.
        if (linked_) tell_view();
    } else if (id == ids_.histogram) {
        const auto [left, top] = window.outer_position();
        // Each choice adds a further window, kept until this object goes. With this window at 100,
        // 80 the histogram opens at 130, 110.
        histograms_.push_back(open_histogram_window(histogram(grey_values()), "Histogram of " + setup_.caption,
                                                    {left + 30, top + 30}));
    } else if (id == viewer_save_as || (id == viewer_log_spectrum && has_spectrum(setup_.variant))) {
        // Both need the grey values once more, beside the window's own bytes.
        std::vector<std::uint8_t> grey;
        try {
            grey = grey_values();
        } catch (const std::bad_alloc&) {
            show_error_box(&window, std::nullopt, "Out of memory!");
            return;
        }
        if (id == viewer_log_spectrum) {
            launch_log_spectrum_viewer(window, {image_.header, size_, std::move(grey), setup_.variant == ViewerVariant::a},
                                       setup_.spectrum_prefix);
            return;
        }
        const GreyPicture picture{size_, std::move(grey)};
        std::optional<std::string> kept_apart;
        // Set only for a handed-over file, which run_viewer deletes at its end: a picture saved
        // under that name would be lost.
        if (setup_.handed_over) kept_apart = setup_.file_name;
        save_picture_as(&window, {image_.header, picture, suggested_name(setup_.file_name), kept_apart});
    }
}
