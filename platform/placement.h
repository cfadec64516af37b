// Where the program's windows go on the screen: inside the screen's
// available area, beside one another rather than on top of each other, and
// each demo of the user at a place of its own.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "screen_geometry.h"
#include "window.h"

class QWidget;

// The available area of the screen a window is on (the primary screen for
// none), and a shown window's frame.
Box available_area(const QWidget* widget = nullptr);
Box frame_box(const QWidget* widget);

// Moves a shown top-level window so that its frame lies inside the
// available area, as far as it fits.
void keep_inside_screen(QWidget* widget);

// Places the shown `windows` in a grid of `columns` beside `anchor`, by
// their frames, none covering another or the anchor where the screen has
// room (screen_geometry.h says how); the anchor moves only when it must.
// Without an anchor the grid starts at `first`, the first window's place.
void place_beside(Window* anchor, std::span<Window* const> windows, int columns, Offset first = {});

// Moves the shown `window` beside the shown `anchor`, covering neither it
// nor `clear_of` where the screen has room (place_clear_beside); neither of
// the two moves.
void place_clear_beside(Window* anchor, Window* clear_of, Window* window);

// The shift of this program's main windows (its main dialog, and the places
// it gives its viewers) from their default places; none until a demo place
// is claimed.
Offset main_window_offset();

// A demo's place on the screen. Every running demo of the user holds one: a
// lock on a file in a private per-user directory, which goes with the
// process however it ends. A new demo takes the first free place, so that
// demos started one after another stand side by side while the screen has
// room (slot_offset); `territory` is what one demo's windows cover at the
// default place.
class DemoPlace {
public:
    DemoPlace(const std::string& directory, const Box& territory);
    ~DemoPlace();
    DemoPlace(const DemoPlace&) = delete;
    DemoPlace& operator=(const DemoPlace&) = delete;

    int slot() const { return slot_; }
    Offset offset() const { return offset_; }

private:
    int slot_ = 0;
    int lock_ = -1;
    Offset offset_;
};

// The place of this process's demo, in the user's demo directory; its
// offset becomes main_window_offset() while it lives.
std::unique_ptr<DemoPlace> claim_demo_place(const Box& territory);
