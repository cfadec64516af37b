#include "placement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "window_registry.h"

namespace {

constexpr int slot_count = 32;

Offset& current_offset() {
    static Offset offset;
    return offset;
}

Box box_of(const QRect& rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }

// What the window system adds around a window's client area. A window that
// is not framed yet (the frame comes a little after the window is shown)
// gets the frame of the program's other windows, which look alike.
QMargins frame_margins(const QWidget* widget) {
    auto margins_of = [](const QWidget* w) {
        const QRect frame = w->frameGeometry(), client = w->geometry();
        return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                        frame.bottom() - client.bottom());
    };
    const QMargins own = margins_of(widget);
    if (!own.isNull()) return own;
    QMargins largest;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (!other->isVisible() || other == widget) continue;
        const QMargins m = margins_of(other);
        if (m.top() + m.left() > largest.top() + largest.left()) largest = m;
    }
    return largest;
}

void move_frame_to(QWidget* widget, int x, int y) {
    // A window's position is that of its frame.
    if (widget->pos() != QPoint(x, y)) widget->move(x, y);
}

}  // namespace

Box available_area(const QWidget* widget) {
    const QScreen* screen = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? box_of(screen->availableGeometry()) : Box{0, 0, 1 << 15, 1 << 15};
}

Box frame_box(const QWidget* widget) {
    const QRect client = widget->geometry();
    return box_of(client.marginsAdded(frame_margins(widget)));
}

void keep_inside_screen(QWidget* widget) {
    const Box frame = frame_box(widget), moved = inside(frame, available_area(widget));
    if (!(moved == frame)) move_frame_to(widget, moved.x, moved.y);
}

void place_beside(Window* anchor, std::span<Window* const> windows, int columns, Offset first) {
    QWidget* anchor_widget = anchor ? anchor->widget() : nullptr;
    std::vector<Box> sizes;
    for (const Window* window : windows) sizes.push_back(frame_box(window->widget()));
    // No anchor: an empty one just left of the first place.
    const Box anchor_frame = anchor_widget ? frame_box(anchor_widget) : Box{first.dx - window_gap, first.dy, 0, 0};
    const GroupPlaces places = place_beside(anchor_frame, sizes, columns, available_area(anchor_widget));
    if (anchor_widget && !(places.anchor == anchor_frame))
        move_frame_to(anchor_widget, places.anchor.x, places.anchor.y);
    for (std::size_t i = 0; i < windows.size(); ++i)
        move_frame_to(windows[i]->widget(), places.boxes[i].x, places.boxes[i].y);
}

void place_clear_beside(Window* anchor, Window* clear_of, Window* window) {
    const Box place = place_clear_beside(frame_box(anchor->widget()), frame_box(clear_of->widget()),
                                         frame_box(window->widget()), available_area(anchor->widget()));
    move_frame_to(window->widget(), place.x, place.y);
}

Offset main_window_offset() { return current_offset(); }

DemoPlace::DemoPlace(const std::string& directory, const Box& territory) {
    // Without a usable directory every demo takes the first place, as before.
    int slot = 0;
    if (open_registry_directory(directory)) {
        for (; slot < slot_count; ++slot) {
            const std::string path = directory + "/place-" + std::to_string(slot);
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0) continue;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                lock_ = fd;
                break;
            }
            ::close(fd);
        }
    }
    slot_ = slot;  // all taken: the places again, cascaded
    offset_ = slot_offset(slot_, territory, available_area());
}

DemoPlace::~DemoPlace() {
    if (lock_ >= 0) ::close(lock_);  // the lock goes with the descriptor
}

std::unique_ptr<DemoPlace> claim_demo_place(const Box& territory) {
    auto place = std::make_unique<DemoPlace>(registry_directory("vork-demos"), territory);
    current_offset() = place->offset();
    return place;
}
