/*
 * Draws a histogram of 256 greys as an 8-bit picture and opens it in a window. histogram_layout
 * works out scale, tick positions and labels from the counts alone; histogram_picture paints bars
 * and lines from it, and labelled_histogram_picture adds the text through Qt. Both call it with
 * the same counts, so labels and ticks agree. The order of painting matters, because the dashed
 * lines choose their shade from the pixels already there.
 */
#include "histogram_window.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>

#include "grey.h"

namespace {

constexpr std::uint8_t background = 224, ink = 0, light_ink = 254;
constexpr int plot_bottom = histogram_plot_top + histogram_bar_height;  // one past the bars' last row
constexpr int strip_bottom = histogram_strip_top + histogram_strip_height;

// Rounds to the nearest row: adding half the divisor first makes up for the integer division. The
// largest count fills the plot height exactly. largest must not be 0, which the layout sees to.
int bar_rows(std::uint64_t count, std::uint64_t largest) {
    return int((count * std::uint64_t(histogram_bar_height) + largest / 2) / largest);
}

// The count scale's step: 1, 2 or 5 times a power of ten, the smallest that
// makes at most five steps up to the largest count.
std::uint64_t count_step(std::uint64_t largest) {
    // For a largest count of 1234 the steps 1, 2, 5, 10 and so on are tried: 200 reaches only 1000
    // in five steps, 500 reaches 2500, so 500 is returned.
    for (std::uint64_t magnitude = 1;; magnitude *= 10)
        for (std::uint64_t factor : {1, 2, 5})
            if (factor * magnitude * 5 >= largest) return factor * magnitude;
}

}  // namespace

HistogramLayout histogram_layout(const Histogram& counts) {
    HistogramLayout layout;
    std::uint64_t total = 0, largest = 0;
    double sum = 0;
    for (int v = 0; v < 256; ++v) {
        const std::uint64_t count = counts[std::size_t(v)];
        // Only a greater count replaces the one held, so among equal counts the lowest grey is
        // named.
        if (count > largest) {
            largest = count;
            layout.largest_grey = v;
        }
        total += count;
        sum += double(count) * v;
    }
    // An empty histogram gets 1 here, since bar_rows divides by it; its scale then runs from 0 to
    // 1 and its mean is 0.
    layout.largest = std::max<std::uint64_t>(1, largest);
    layout.mean = total == 0 ? 0.0 : sum / double(total);
    // The mean is multiplied by the bin width before it is cut to a whole number, so its fraction
    // can still move the line within a bin.
    layout.mean_x = histogram_plot_left + int(layout.mean * histogram_bin_width) + 1;

    using Anchor = HistogramLabel::Anchor;
    for (int v : {0, 64, 128, 192, 255})
        layout.labels.push_back({std::to_string(v), histogram_plot_left + v * histogram_bin_width + 1, strip_bottom + 4,
                                 Anchor::centre});
    // Adds tick and label together from one y, so that they cannot drift apart.
    auto count_tick = [&](std::uint64_t count) {
        const int y = plot_bottom - bar_rows(count, layout.largest);
        layout.count_ticks_y.push_back(y);
        layout.labels.push_back(
            {std::to_string(count), histogram_plot_left - 6, y - histogram_label_height / 2, Anchor::right});
    };
    count_tick(0);
    const std::uint64_t step = count_step(layout.largest);
    // A step too close under the top is left out, as its label would run into that of the largest
    // count. For 1234 the candidates are 500 and 1000. The loop stops short of the largest count,
    // which is added once below it.
    for (std::uint64_t count = step; count < layout.largest; count += step)
        if (plot_bottom - bar_rows(count, layout.largest) - histogram_plot_top >= histogram_label_height) count_tick(count);
    count_tick(layout.largest);

    char text[80];
    std::snprintf(text, sizeof text, "largest count %llu (grey %d)", static_cast<unsigned long long>(layout.largest),
                  layout.largest_grey);
    layout.labels.push_back({text, histogram_plot_left, 4, Anchor::left});
    std::snprintf(text, sizeof text, "mean %.2f", layout.mean);
    layout.labels.push_back({text, histogram_width - 16, 4, Anchor::right});
    return layout;
}

std::vector<std::uint8_t> histogram_picture(const Histogram& counts) {
    const HistogramLayout layout = histogram_layout(counts);
    std::vector<std::uint8_t> picture(std::size_t(histogram_width) * histogram_height, background);
    // Coordinates are not checked, so callers must stay inside the picture.
    auto set = [&picture](int x, int y, std::uint8_t value) {
        picture[std::size_t(y) * histogram_width + std::size_t(x)] = value;
    };
    for (int v = 0; v < 256; ++v) {
        // Any bin that occurs at all shows at least one row.
        const std::uint64_t count = counts[std::size_t(v)];
        const int height = count == 0 ? 0 : std::max(1, bar_rows(count, layout.largest));
        for (int x = histogram_plot_left + v * histogram_bin_width; x < histogram_plot_left + (v + 1) * histogram_bin_width;
             ++x) {
            for (int y = plot_bottom - height; y < plot_bottom; ++y) set(x, y, ink);
            // The strip shows every grey under its bin, whether it occurs or not.
            for (int y = histogram_strip_top; y < strip_bottom; ++y) set(x, y, display_grey(std::uint8_t(v)));
        }
    }
    // The count axis and its ticks; the grey axis's ticks under the strip.
    for (int y = histogram_plot_top; y < plot_bottom; ++y) set(histogram_plot_left - 2, y, ink);
    // The tick for count 0 lies at plot_bottom, one row below the bars, and is pulled up to their
    // last row.
    for (int y : layout.count_ticks_y)
        for (int x = histogram_plot_left - 5; x < histogram_plot_left - 2; ++x) set(x, std::min(y, plot_bottom - 1), ink);
    for (int v : {0, 64, 128, 192, 255})
        for (int y = strip_bottom; y < strip_bottom + 3; ++y) set(histogram_plot_left + v * histogram_bin_width + 1, y, ink);
    // The largest count's level across the plot and the mean's line down it,
    // dashed light over the bars and dark beside them.
    const int right = histogram_plot_left + 256 * histogram_bin_width;
    for (int x = histogram_plot_left; x < right; x += 4) {
        const std::size_t at = std::size_t(histogram_plot_top) * histogram_width + std::size_t(x);
        // Tested in the plot's top row, which only a bar of full height reaches: there the dash is
        // light, elsewhere dark. Each dash is two pixels followed by two left alone.
        const std::uint8_t mark = picture[at] == ink ? light_ink : ink;
        for (int k = 0; k < 2; ++k) picture[at + std::size_t(k)] = mark;
    }
    // The mean's line runs on through the grey strip and its ticks. The inner test stops a last
    // dash that would pass the end.
    for (int y = histogram_plot_top; y < strip_bottom + 3; y += 4)
        for (int k = 0; k < 2 && y + k < strip_bottom + 3; ++k) {
            const std::size_t at = std::size_t(y + k) * histogram_width + std::size_t(layout.mean_x);
            // Chosen pixel by pixel, since the strip holds many greys: below 128 the mark is
            // light, otherwise dark, as on the background of 224.
            picture[at] = picture[at] < 128 ? light_ink : ink;
        }
    return picture;
}

// Makes a detour through a colour image because the text is drawn by QPainter. Fonts need a
// running Qt GUI application, which histogram_picture does without.
std::vector<std::uint8_t> labelled_histogram_picture(const Histogram& counts) {
    std::vector<std::uint8_t> picture = histogram_picture(counts);
    QImage image(histogram_width, histogram_height, QImage::Format_RGB32);
    for (int y = 0; y < histogram_height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < histogram_width; ++x) {
            const int v = picture[std::size_t(y) * histogram_width + std::size_t(x)];
            // Three equal components come back from qGray as the same value, so pixels without
            // text survive the detour unchanged.
            line[x] = qRgb(v, v, v);
        }
    }
    {
        // The inner block ends the painter before the image's rows are read back.
        QPainter painter(&image);
        QFont font = painter.font();
        font.setPixelSize(histogram_label_height - 2);
        painter.setFont(font);
        painter.setPen(QColor(ink, ink, ink));
        for (const HistogramLabel& label : histogram_layout(counts).labels) {
            const QString text = QString::fromStdString(label.text);
            QRect box;
            int align = Qt::AlignVCenter;
            // The anchor says which point of the text label.x marks: its left edge, its middle or
            // its right edge. The centred box reaches 40 pixels to either side of it.
            switch (label.anchor) {
                case HistogramLabel::Anchor::left:
                    box = QRect(label.x, label.y, histogram_width - label.x, histogram_label_height);
                    align |= Qt::AlignLeft;
                    break;
                case HistogramLabel::Anchor::centre:
                    box = QRect(label.x - 40, label.y, 80, histogram_label_height);
                    align |= Qt::AlignHCenter;
                    break;
                case HistogramLabel::Anchor::right:
                    box = QRect(0, label.y, label.x, histogram_label_height);
                    align |= Qt::AlignRight;
                    break;
            }
            painter.drawText(box, align, text);
        }
    }
    // Text edges can hold greys between ink and background, so everything goes through
    // display_grey before it is shown.
    for (int y = 0; y < histogram_height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < histogram_width; ++x)
            picture[std::size_t(y) * histogram_width + std::size_t(x)] = display_grey(std::uint8_t(qGray(line[x])));
    }
    return picture;
}

// The window lives only as long as the returned pointer, so the caller has to keep it. The event
// handler does nothing and returns false for every event.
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
    window->set_picture(labelled_histogram_picture(counts), histogram_width, histogram_height, histogram_width);
    window->show();
    return window;
}
