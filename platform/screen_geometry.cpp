#include "screen_geometry.h"

#include <algorithm>

namespace {

constexpr int cascade_step = 32;  // about a caption's height

// Moves `at` along one axis so that [at, at + length) lies in [low, high),
// keeping `low` when it cannot.
int fit_span(int at, int length, int low, int high) { return std::max(low, std::min(at, high - length)); }

}  // namespace

Box inside(Box box, const Box& area) {
    box.x = fit_span(box.x, box.width, area.x, area.right());
    box.y = fit_span(box.y, box.height, area.y, area.bottom());
    return box;
}

GroupPlaces place_beside(const Box& anchor, std::span<const Box> sizes, int columns, const Box& area) {
    columns = std::max(1, columns);
    const int count = int(sizes.size());
    const int rows = (count + columns - 1) / columns;
    std::vector<int> column_width(std::size_t(columns), 0), row_height(std::size_t(rows), 0);
    for (int i = 0; i < count; ++i) {
        column_width[std::size_t(i % columns)] = std::max(column_width[std::size_t(i % columns)], sizes[std::size_t(i)].width);
        row_height[std::size_t(i / columns)] = std::max(row_height[std::size_t(i / columns)], sizes[std::size_t(i)].height);
    }
    int grid_width = 0, grid_height = 0;
    for (int w : column_width) grid_width += w;
    for (int h : row_height) grid_height += h;
    grid_width += window_gap * (columns - 1);
    grid_height += window_gap * std::max(0, rows - 1);

    GroupPlaces places;
    places.anchor = inside(anchor, area);
    const Box& a = places.anchor;
    int grid_x = 0;
    if (a.right() + window_gap + grid_width <= area.right()) {
        grid_x = a.right() + window_gap;
    } else if (a.x - window_gap - grid_width >= area.x) {
        grid_x = a.x - window_gap - grid_width;
    } else {
        grid_x = std::max(area.x, area.right() - grid_width);
        places.anchor.x = std::max(area.x, grid_x - window_gap - a.width);
    }
    const int grid_y = fit_span(a.y, grid_height, area.y, area.bottom());

    int y = grid_y;
    for (int r = 0; r < rows; ++r) {
        int x = grid_x;
        for (int c = 0; c < columns && r * columns + c < count; ++c) {
            const Box& size = sizes[std::size_t(r * columns + c)];
            places.boxes.push_back(inside({x, y, size.width, size.height}, area));
            x += column_width[std::size_t(c)] + window_gap;
        }
        y += row_height[std::size_t(r)] + window_gap;
    }
    return places;
}

Box place_clear_beside(const Box& anchor, const Box& clear_of, const Box& size, const Box& area) {
    const auto beside = [&](const Box& of) { return place_beside(of, std::span<const Box>(&size, 1), 1, area).boxes[0]; };
    const auto clear = [&](const Box& box) { return !box.overlaps(anchor) && !box.overlaps(clear_of); };
    const Box near = beside(anchor);
    if (clear(near)) return near;
    const int left = std::min(anchor.x, clear_of.x), top = std::min(anchor.y, clear_of.y);
    const Box both{left, top, std::max(anchor.right(), clear_of.right()) - left,
                   std::max(anchor.bottom(), clear_of.bottom()) - top};
    if (const Box far = beside(both); clear(far)) return far;
    // No room: over the anchor, a caption lower and to the right, so that its caption stays in sight.
    return inside({anchor.x + cascade_step, anchor.y + cascade_step, size.width, size.height}, area);
}

Offset slot_offset(int slot, const Box& territory, const Box& area) {
    const int across = std::max(1, territory.width > 0 ? (area.right() - territory.x) / territory.width : 1);
    const int down = std::max(1, territory.height > 0 ? (area.bottom() - territory.y) / territory.height : 1);
    const int places = across * down;
    const int place = slot % places, round = slot / places;
    return {(place % across) * territory.width + round * cascade_step,
            (place / across) * territory.height + round * cascade_step};
}
