#include "histogram_window.h"

#include <algorithm>

#include "grey.h"

std::vector<std::uint8_t> histogram_picture(const Histogram& counts) {
    constexpr std::uint8_t background = 224, bar = 0;
    std::vector<std::uint8_t> picture(std::size_t(histogram_width) * histogram_height, background);
    const std::uint64_t largest = std::max<std::uint64_t>(1, *std::max_element(counts.begin(), counts.end()));
    for (int v = 0; v < 256; ++v) {
        // Any bin that occurs at all shows at least one row.
        const std::uint64_t count = counts[std::size_t(v)];
        const int height = count == 0 ? 0
                                      : std::max(1, int((count * std::uint64_t(histogram_bar_height) + largest / 2) / largest));
        for (int x = v * histogram_bin_width; x < (v + 1) * histogram_bin_width; ++x) {
            for (int y = histogram_bar_height - height; y < histogram_bar_height; ++y)
                picture[std::size_t(y) * histogram_width + std::size_t(x)] = bar;
            for (int y = histogram_bar_height + 4; y < histogram_height; ++y)
                picture[std::size_t(y) * histogram_width + std::size_t(x)] = display_grey(std::uint8_t(v));
        }
    }
    return picture;
}

std::unique_ptr<PictureWindow> open_histogram_window(const Histogram& counts, const std::string& caption,
                                                     std::pair<int, int> position) {
    WindowSpec spec;
    spec.class_name = "Histogram";
    spec.caption = caption;
    spec.position = position;
    spec.width = histogram_width;
    spec.height = histogram_height;
    spec.close_box = true;
    auto window = std::make_unique<PictureWindow>(spec, [](PictureWindow&, const WindowEvent&) { return false; });
    window->set_picture(histogram_picture(counts), histogram_width, histogram_height, histogram_width);
    window->show();
    return window;
}
