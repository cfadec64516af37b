// The arithmetic of showing a picture zoomed, with no window system.
//
// A zoom is an enlargement n:1 (each picture pixel a square of n x n) from
// the ladder 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, or a reduction 1:n (each shown
// pixel the MEAN of an n x n block of picture pixels, truncated; a block cut
// by the right or bottom edge is the mean of the pixels it holds), offered
// only down to the largest reduction that fits the available area.
//
// Painting works in device pixels so that no blur is added at a device pixel
// ratio above 1: each shown sample is a square of `cell` whole device
// pixels, cell = zoom x round(ratio) (at least 1). At ratio 2, 1:1 is the
// picture at its logical size, each picture pixel 2 x 2 device pixels.
// Pans and views are in device pixels; cursor positions in logical pixels.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

struct Zoom {
    int enlarge = 1;  // n:1
    int reduce = 1;   // 1:n; at most one of the two is above 1
    bool operator==(const Zoom&) const = default;
};

inline constexpr int zoom_enlargements[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32};
inline constexpr int largest_enlargement = 32;
inline constexpr int values_from_enlargement = 16;  // pixel values written inside pixels from here on

struct Extent {
    int width = 0, height = 0;
    bool operator==(const Extent&) const = default;
};

// The shown samples: `cell` device pixels across each, one per `step`
// picture pixels.
struct DeviceScale {
    int cell = 1;
    int step = 1;
    bool operator==(const DeviceScale&) const = default;
};

int whole_ratio(double device_pixel_ratio);  // round(ratio), at least 1
DeviceScale device_scale(Zoom zoom, double device_pixel_ratio);

// The shown picture's size in device pixels, and in logical pixels (rounded up).
Extent shown_device_size(Extent picture, Zoom zoom, double device_pixel_ratio);
Extent shown_logical_size(Extent picture, Zoom zoom, double device_pixel_ratio);

// The smallest reduction 1:n (n >= 1) at which the shown picture fits
// `room` (logical pixels); 1:1 when it fits already.
Zoom fitting_reduction(Extent picture, Extent room, double device_pixel_ratio);
// Fit to Screen: the largest zoom on the ladder that fits `room`, the
// fitting reduction when even 1:1 does not.
Zoom fitting_zoom(Extent picture, Extent room, double device_pixel_ratio);

// The next zoom in and out; the same zoom at the ends. Zooming out stops at
// 1:1 for a picture that fits `room`, else at its fitting reduction.
Zoom zoom_in(Zoom zoom);
Zoom zoom_out(Zoom zoom, Extent picture, Extent room, double device_pixel_ratio);

// The window's client size (logical) for the picture at a zoom: the shown
// picture clamped to `room`.
Extent client_size(Extent picture, Zoom zoom, Extent room, double device_pixel_ratio);

// The window at a zoom: its client area (logical) grows with the shown
// picture up to `room`; scroll bars `bar` pixels thick come in where the
// picture is larger than the room, and the view is what they leave.
struct ZoomLayout {
    Extent client, view;
    bool horizontal_bar = false, vertical_bar = false;
    bool operator==(const ZoomLayout&) const = default;
};
ZoomLayout zoom_layout(Extent picture, Zoom zoom, Extent room, double device_pixel_ratio, int bar);

// The largest pan (device pixels) for a view of `view_device` device pixels,
// and a pan kept within 0..that.
Extent largest_pan(Extent picture, Zoom zoom, Extent view_device, double device_pixel_ratio);
Extent clamp_pan(Extent pan, Extent picture, Zoom zoom, Extent view_device, double device_pixel_ratio);

struct PicturePoint {
    int x = 0, y = 0;
    bool operator==(const PicturePoint&) const = default;
};
// The picture pixel under a cursor at logical (x, y) of the view panned by
// `pan`: the top-left pixel of the block under it at a reduction; none off
// the picture.
std::optional<PicturePoint> picture_pixel_at(double x, double y, Zoom zoom, Extent pan, Extent picture,
                                             double device_pixel_ratio);

// The pan that keeps picture pixel `point` under the logical cursor (x, y)
// at the new zoom (Ctrl+wheel), before clamping.
Extent pan_keeping(PicturePoint point, double x, double y, Zoom zoom, double device_pixel_ratio);

// Where the view starts in picture pixels (fractions included), and the pan
// that starts it there: how a view is said to a window at another ratio.
double view_origin(int pan, Zoom zoom, double device_pixel_ratio);
int pan_for_origin(double origin, Zoom zoom, double device_pixel_ratio);

// A linked view as one line between viewers:
// "view COLUMNS ROWS ENLARGE REDUCE X Y\n", X and Y the view's origin.
struct LinkedView {
    Extent picture;
    Zoom zoom;
    double x = 0, y = 0;
    bool operator==(const LinkedView&) const = default;
};
std::string linked_view_line(const LinkedView& view);
// None for anything else, a zoom off the ladder or a size out of range.
std::optional<LinkedView> parse_linked_view_line(std::string_view line);

// "  [1:4]" at a reduction, "  [4:1]" at an enlargement, "" at 1:1.
std::string zoom_caption_suffix(Zoom zoom);

// The mean of each step x step block for the shown samples in columns
// [first_column, first_column + count) of sample row `sample_row`; pixels
// rows `stride` apart, `picture` their extent.
void reduce_row(std::span<const unsigned char> pixels, int stride, Extent picture, int step, int sample_row,
                int first_column, std::span<unsigned char> samples);
