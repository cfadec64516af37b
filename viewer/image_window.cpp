#include "image_window.h"

#include <cstdio>
#include <filesystem>
#include <new>

#include "about_box.h"
#include "grey.h"
#include "help.h"
#include "help_topics.h"
#include "histogram_window.h"
#include "message_box.h"
#include "spectrum_command.h"
#include "memory_seam.h"
#include "save_as.h"

std::vector<MenuItem> viewer_menu(ViewerVariant variant) {
    const ViewerCommands ids = viewer_commands(variant);
    std::vector<MenuItem> menu;
    auto add = [&menu](int id, const char* text) {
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
    std::filesystem::path name = std::filesystem::path(file_name).filename();
    if (name.empty()) name = "picture";
    return name.replace_extension(".png").string();
}

std::vector<std::uint8_t> reserve_pixels(std::size_t bytes) {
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

ImageWindow::ImageWindow(TovFile& image, ImageSize size, std::span<std::uint8_t> row_buffer, ImageWindowSetup setup)
    : image_(image),
      size_(size),
      setup_(std::move(setup)),
      ids_(viewer_commands(setup_.variant)),
      stride_((size.columns + 1) & ~1),
      pixels_(reserve_pixels(std::size_t(stride_) * std::size_t(size.rows))) {
    // The variants with a spectrum keep the grey values, which the transform
    // needs; variant C keeps only what it shows.
    const bool keep_grey = has_spectrum(setup_.variant);
    std::vector<std::uint8_t> shown(keep_grey ? pixels_.size() : 0);
    for (int r = 0; r < size.rows; ++r) {
        tov_read_row(image_, std::uint32_t(r), row_buffer);
        std::uint8_t* row = pixels_.data() + std::size_t(r) * std::size_t(stride_);
        for (int c = 0; c < size.columns; ++c) row[c] = keep_grey ? row_buffer[c] : display_grey(row_buffer[c]);
    }
    if (keep_grey)
        for (std::size_t k = 0; k < pixels_.size(); ++k) shown[k] = display_grey(pixels_[k]);

    WindowSpec spec;
    spec.class_name = "TovView";
    spec.caption = setup_.caption;
    spec.position = setup_.position;
    spec.width = size.columns;
    spec.height = size.rows;
    spec.menu = viewer_menu(setup_.variant);
    window_ = std::make_unique<PictureWindow>(
        spec, [this](PictureWindow& window, const WindowEvent& event) { return handle(window, event); });
    window_->set_picture(keep_grey ? shown : pixels_, size.columns, size.rows, stride_);
}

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
            if (help_open_) quit_help(&window);
            post_quit();
            return true;
        default: return false;  // a right click does nothing
    }
}

void ImageWindow::command(int id) {
    PictureWindow& window = *window_;
    if (id == ids_.compute_fft && ids_.compute_fft != 0) {
        launch_spectrum_viewer(window,
                               {image_.header, size_, pixels_, stride_, setup_.variant == ViewerVariant::a, spectrum_done_},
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
        if (setup_.destroy_others) setup_.destroy_others();
        window.destroy();
    } else if (id == ids_.help) {
        if (show_help_topic(&window, help_viewer)) help_open_ = true;
    } else if (id == ids_.about) {
        show_about_box(&window, "About TOV_VIEW", "TOV_VIEW Application");
    } else if (id == ids_.statistics) {
        show_info_box(&window, setup_.caption, statistics_text(image_statistics(grey_values())));
    } else if (id == ids_.histogram) {
        const auto [left, top] = window.outer_position();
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
        if (setup_.handed_over) kept_apart = setup_.file_name;
        save_picture_as(&window, {image_.header, picture, suggested_name(setup_.file_name), kept_apart});
    }
}
