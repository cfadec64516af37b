/*
 * Works out how a picture is shown at a zoom: its size, scroll bars, pan limits, and the way
 * between cursor and picture pixel. Sizes of picture, room and window are kept apart from device
 * pixels, and device_scale() is the link: step picture pixels make one sample, drawn cell device
 * pixels wide. Pans count device pixels, while origins count picture pixels, so a view can be
 * passed on as a text line to a window with another scale. reduce_row() makes the samples of a
 * reduced picture.
 */
#include "zoom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Rounds up for a >= 0 and b > 0: 101 columns at a step of 2 give 51 samples, the last from one
// column.
int ceil_div(int a, int b) { return (a + b - 1) / b; }

bool fits(Extent size, Extent room) { return size.width <= room.width && size.height <= room.height; }

// Floor, not truncation: -0.4 becomes -1, so a point just outside the left or top edge doesn't
// count as pixel 0.
int device_at(double logical, double device_pixel_ratio) { return int(std::floor(logical * device_pixel_ratio)); }

}  // namespace

// Whole, so that samples are equally wide: 1.25 gives 1, 1.5 gives 2, and anything smaller gives
// at least 1.
int whole_ratio(double device_pixel_ratio) { return std::max(1, int(std::lround(device_pixel_ratio))); }

DeviceScale device_scale(Zoom zoom, double device_pixel_ratio) {
    return {std::max(1, zoom.enlarge) * whole_ratio(device_pixel_ratio), std::max(1, zoom.reduce)};
}

Extent shown_device_size(Extent picture, Zoom zoom, double device_pixel_ratio) {
    const DeviceScale scale = device_scale(zoom, device_pixel_ratio);
    return {ceil_div(picture.width, scale.step) * scale.cell, ceil_div(picture.height, scale.step) * scale.cell};
}

Extent shown_logical_size(Extent picture, Zoom zoom, double device_pixel_ratio) {
    const Extent device = shown_device_size(picture, zoom, device_pixel_ratio);
    // Rounded up so that the last device pixels have room: 202 device pixels at a ratio of 1.5
    // need 135, not 134.
    return {int(std::ceil(device.width / device_pixel_ratio)), int(std::ceil(device.height / device_pixel_ratio))};
}

Zoom fitting_reduction(Extent picture, Extent room, double device_pixel_ratio) {
    // At this reduction the picture is a single sample, so it is the answer when nothing smaller
    // fits, even if the room is too small for that as well.
    const int largest = std::max({1, picture.width, picture.height});
    // The first fit is the least reduction. At ratio 1, 1000 x 500 in a room of 400 x 400 fails at
    // 1:2 (500 wide) and fits at 1:3 (334 x 167).
    for (int n = 1; n < largest; ++n)
        if (fits(shown_logical_size(picture, {1, n}, device_pixel_ratio), room)) return {1, n};
    return {1, largest};
}

Zoom fitting_zoom(Extent picture, Extent room, double device_pixel_ratio) {
    // Walks the ladder from its end, which relies on the factors rising: the first that fits is
    // then the largest.
    for (auto factor = std::rbegin(zoom_enlargements); factor != std::rend(zoom_enlargements); ++factor)
        if (fits(shown_logical_size(picture, {*factor, 1}, device_pixel_ratio), room)) return {*factor, 1};
    return fitting_reduction(picture, room, device_pixel_ratio);
}

Zoom zoom_in(Zoom zoom) {
    // A reduction is undone step by step, 1:3 to 1:2 to 1:1, before the enlargements begin. At the
    // top of the ladder the zoom stays as it is.
    if (zoom.reduce > 1) return {1, zoom.reduce - 1};
    for (int factor : zoom_enlargements)
        if (factor > zoom.enlarge) return {factor, 1};
    return zoom;
}

Zoom zoom_out(Zoom zoom, Extent picture, Extent room, double device_pixel_ratio) {
    if (zoom.enlarge > 1) {
        int below = 1;
        for (int factor : zoom_enlargements)
            if (factor < zoom.enlarge) below = factor;
        return {below, 1};
    }
    // Reducing stops once the whole picture fits; if it fits at 1:1, the limit is 1 and nothing
    // changes.
    const int limit = fitting_reduction(picture, room, device_pixel_ratio).reduce;
    return zoom.reduce < limit ? Zoom{1, zoom.reduce + 1} : zoom;
}

Extent client_size(Extent picture, Zoom zoom, Extent room, double device_pixel_ratio) {
    return zoom_layout(picture, zoom, room, device_pixel_ratio, 0).client;
}

ZoomLayout zoom_layout(Extent picture, Zoom zoom, Extent room, double device_pixel_ratio, int bar) {
    const Extent shown = shown_logical_size(picture, zoom, device_pixel_ratio);
    ZoomLayout layout;
    layout.horizontal_bar = shown.width > room.width;
    layout.vertical_bar = shown.height > room.height;
    for (int round = 0; round < 2; ++round) {  // a bar takes room that may call for the other
        // With a room of 100 x 100, bars of 10 and a picture shown at 95 x 120, the height calls
        // for a vertical bar; 95 + 10 then exceeds 100, so a horizontal one follows. The client is
        // 100 x 100 and the view 90 x 90.
        if (layout.horizontal_bar && shown.height + bar > room.height) layout.vertical_bar = true;
        if (layout.vertical_bar && shown.width + bar > room.width) layout.horizontal_bar = true;
    }
    // A vertical bar costs width and a horizontal one costs height.
    const int across = layout.vertical_bar ? bar : 0, down = layout.horizontal_bar ? bar : 0;
    layout.client = {std::max(1, std::min(room.width, shown.width + across)),
                     std::max(1, std::min(room.height, shown.height + down))};
    layout.view = {std::max(1, layout.client.width - across), std::max(1, layout.client.height - down)};
    return layout;
}

Extent largest_pan(Extent picture, Zoom zoom, Extent view_device, double device_pixel_ratio) {
    const Extent shown = shown_device_size(picture, zoom, device_pixel_ratio);
    // Zero along a side that is shown whole, which pins the pan there to 0.
    return {std::max(0, shown.width - view_device.width), std::max(0, shown.height - view_device.height)};
}

Extent clamp_pan(Extent pan, Extent picture, Zoom zoom, Extent view_device, double device_pixel_ratio) {
    const Extent most = largest_pan(picture, zoom, view_device, device_pixel_ratio);
    return {std::clamp(pan.width, 0, most.width), std::clamp(pan.height, 0, most.height)};
}

std::optional<PicturePoint> picture_pixel_at(double x, double y, Zoom zoom, Extent pan, Extent picture,
                                             double device_pixel_ratio) {
    const DeviceScale scale = device_scale(zoom, device_pixel_ratio);
    const int dx = device_at(x, device_pixel_ratio) + pan.width, dy = device_at(y, device_pixel_ratio) + pan.height;
    // Tested before the division, which would round -1 / 4 to 0 and report a pixel.
    if (dx < 0 || dy < 0) return std::nullopt;
    // Gives the first pixel of the sample's block. At ratio 1 and pan 0, x = 10 is pixel 2 at 4:1
    // and pixel 30 at 1:3.
    const PicturePoint point{dx / scale.cell * scale.step, dy / scale.cell * scale.step};
    if (point.x >= picture.width || point.y >= picture.height) return std::nullopt;
    return point;
}

Extent pan_keeping(PicturePoint point, double x, double y, Zoom zoom, double device_pixel_ratio) {
    const DeviceScale scale = device_scale(zoom, device_pixel_ratio);
    // The pixel's sample centre under the cursor.
    const int sx = point.x / scale.step * scale.cell + scale.cell / 2;
    const int sy = point.y / scale.step * scale.cell + scale.cell / 2;
    // At 4:1 and ratio 1, pixel 5 has its centre at 22; with the cursor at 10 the pan is 12, and
    // picture_pixel_at() finds (10 + 12) / 4 = 5 again. The result may be negative or too large,
    // so it needs clamp_pan().
    return {sx - device_at(x, device_pixel_ratio), sy - device_at(y, device_pixel_ratio)};
}

double view_origin(int pan, Zoom zoom, double device_pixel_ratio) {
    const DeviceScale scale = device_scale(zoom, device_pixel_ratio);
    // In floating point, so that a pan within a pixel survives: 10 at 4:1 and ratio 1 is origin
    // 2.5, which pan_for_origin() turns back into 10.
    return double(pan) / scale.cell * scale.step;
}

int pan_for_origin(double origin, Zoom zoom, double device_pixel_ratio) {
    const DeviceScale scale = device_scale(zoom, device_pixel_ratio);
    return int(std::lround(origin / scale.step * scale.cell));
}

std::string linked_view_line(const LinkedView& view) {
    char line[128];
    std::snprintf(line, sizeof line, "view %d %d %d %d %.3f %.3f\n", view.picture.width, view.picture.height,
                  view.zoom.enlarge, view.zoom.reduce, view.x, view.y);
    return line;
}

std::optional<LinkedView> parse_linked_view_line(std::string_view line) {
    if (line.size() > 100) return std::nullopt;
    const std::string text(line);
    LinkedView view;
    int consumed = 0;
    // %n is stored only if the scan gets to the end, and has to equal the whole length, so
    // trailing text or an embedded zero byte is refused.
    if (std::sscanf(text.c_str(), "view %d %d %d %d %lf %lf\n%n", &view.picture.width, &view.picture.height,
                    &view.zoom.enlarge, &view.zoom.reduce, &view.x, &view.y, &consumed) != 6 ||
        std::size_t(consumed) != text.size())
        return std::nullopt;
    const bool on_ladder = std::find(std::begin(zoom_enlargements), std::end(zoom_enlargements), view.zoom.enlarge) !=
                           std::end(zoom_enlargements);
    const bool sizes = view.picture.width > 0 && view.picture.height > 0 && view.picture.width <= 32767 &&
                       view.picture.height <= 32767;
    // A zoom either enlarges or reduces, so one of the two has to be 1.
    const bool zoom = view.zoom.reduce >= 1 && view.zoom.reduce <= 32767 && (view.zoom.reduce == 1 || view.zoom.enlarge == 1) && on_ladder;
    // The finite test is needed because %lf also reads "nan" and "inf".
    const bool origin = std::isfinite(view.x) && std::isfinite(view.y) && view.x >= 0 && view.y >= 0 &&
                        view.x <= view.picture.width && view.y <= view.picture.height;
    if (!sizes || !zoom || !origin) return std::nullopt;
    return view;
}

std::string zoom_caption_suffix(Zoom zoom) {
    if (zoom.reduce > 1) return "  [1:" + std::to_string(zoom.reduce) + "]";
    if (zoom.enlarge > 1) return "  [" + std::to_string(zoom.enlarge) + ":1]";
    return "";
}

void reduce_row(std::span<const unsigned char> pixels, int stride, Extent picture, int step, int sample_row,
                int first_column, std::span<unsigned char> samples) {
    // Row by row through the block, so that memory is read in one stream.
    const int y0 = sample_row * step, y1 = std::min(picture.height, y0 + step);
    const int x_begin = std::min(picture.width, first_column * step);
    const int x_end = std::min(picture.width, (first_column + int(samples.size())) * step);
    // 64 bits, as a block of 32767 x 32767 pixels can add up to about 2.7 x 10^11.
    std::vector<std::uint64_t> sums(samples.size(), 0);
    for (int y = y0; y < y1; ++y) {
        const unsigned char* row = pixels.data() + std::size_t(y) * std::size_t(stride);
        std::size_t c = 0;
        for (int x = x_begin; x < x_end; x += step, ++c) {
            // The last block may be narrower: 101 columns at step 2 leave only column 100 for
            // sample 50.
            const int end = std::min(x_end, x + step);
            std::uint32_t sum = 0;  // at most 255 x 32767 within a row
            for (int k = x; k < end; ++k) sum += row[k];
            sums[c] += sum;
        }
    }
    for (std::size_t c = 0; c < samples.size(); ++c) {
        const int x0 = (first_column + int(c)) * step, x1 = std::min(picture.width, x0 + step);
        // Counts only pixels inside the picture, so edge blocks aren't darkened by missing ones. A
        // sample wholly outside has a count of 0 and becomes 0 without a division.
        const std::uint64_t count = std::uint64_t(std::max(0, x1 - x0)) * std::uint64_t(std::max(0, y1 - y0));
        // The mean is rounded down: 10, 10, 11 and 12 add up to 43 and give 10.
        samples[c] = count ? static_cast<unsigned char>(sums[c] / count) : 0;
    }
}
