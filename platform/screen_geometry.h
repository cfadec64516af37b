// The arithmetic of placing windows on a screen, in screen pixels and with no
// window system: boxes are frames (caption and edges included), the area is
// the part of the screen that windows may use (without panels and docks).
#pragma once

#include <span>
#include <vector>

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }    // one past the last column
    int bottom() const { return y + height; }  // one past the last row
    bool overlaps(const Box& other) const {
        return x < other.right() && other.x < right() && y < other.bottom() && other.y < bottom();
    }
    bool operator==(const Box&) const = default;
};

inline constexpr int window_gap = 4;  // pixels between windows placed side by side

// The box moved (not resized) so that it lies inside the area; a box larger
// than the area keeps its top-left corner, with its caption, on the screen.
Box inside(Box box, const Box& area);

// Where a group of windows goes beside an anchor window.
struct GroupPlaces {
    Box anchor;              // where the anchor stands now (it moves only when it must)
    std::vector<Box> boxes;  // one per window, in the order given
};

// Lays out windows of the given frame sizes in a grid of `columns`, row after
// row, each column as wide and each row as high as its largest window, none
// covering another. The grid goes to the right of the anchor when the area
// has room there, else to its left; when it has room on neither side the
// anchor moves aside so that both fit, and when the area cannot hold both
// side by side the grid keeps to the right edge and the anchor to the left
// one. Everything stays inside the area.
GroupPlaces place_beside(const Box& anchor, std::span<const Box> sizes, int columns, const Box& area);

// Where one window of frame size `size` goes beside `anchor` so that it
// covers neither the anchor nor `clear_of` (another window it belongs with,
// such as the dialog that opened the anchor): beside the anchor where that is
// clear, else beside the two together; where the area has room for neither,
// over the anchor, cascaded from it by a caption's height.
Box place_clear_beside(const Box& anchor, const Box& clear_of, const Box& size, const Box& area);

// The offset of the place a program numbered `slot` takes among programs
// that each need `territory` (its windows' extent from its default place):
// places fill the area in columns, then rows; when they are all taken the
// next ones repeat them, shifted down and right by a caption's height.
struct Offset {
    int dx = 0, dy = 0;
    bool operator==(const Offset&) const = default;
};
Offset slot_offset(int slot, const Box& territory, const Box& area);
