// Dialogs as data: a template is a caption, a place and a table of controls in
// dialog units; a procedure receives the dialog's events and reaches its
// controls only through Dialog (dialog.h).
//
// Dialog units follow the dialog font: one horizontal unit is a quarter of the
// average character width, one vertical unit an eighth of the character
// height, so a layout keeps its proportions whatever the font.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class ControlKind {
    text_left,       // static text, left-aligned, wraps onto several lines when it must
    text_centred,
    text_right,
    edit,            // one-line edit field; `limit` characters at most (0: no limit)
    check_box,       // automatic: a click toggles it, then its command is sent
    radio_button,    // automatic: a click selects it within its group, then its command is sent
    push_button,
    bitmap_button,   // a push button showing `face`; its text is kept but not shown
    scroll_bar,      // horizontal
    shaded_frame,    // a sunken group frame
    shade_line,      // horizontal or vertical by its shape
    picture,         // shows `face`, no command
};

enum ControlStyle : unsigned {
    style_none = 0,
    style_default = 1u << 0,   // the default push button: Enter presses it
    style_disabled = 1u << 1,  // starts disabled (greyed)
    style_border = 1u << 2,    // static text inside a thin border
    style_group = 1u << 3,     // starts a new group of radio buttons
};

// An entry of a control's popup menu: choosing it sends command `id`.
struct MenuEntry {
    int id = 0;
    std::string text;
};

struct ControlSpec {
    int id = -1;  // -1: a control no procedure addresses
    ControlKind kind = ControlKind::text_left;
    std::string text;
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
    unsigned style = style_none;
    std::string face;  // bitmap buttons and pictures: a face name (faces.h)
    int limit = 0;     // edit fields: most characters the field takes
    std::vector<MenuEntry> menu;  // opened by the right button (or Dialog::open_menu); empty: none
};

struct DialogTemplate {
    std::string name;     // MainBox, ErrorBox, SetupBox, ...
    std::string caption;  // empty: no caption bar
    int x = 0, y = 0, width = 0, height = 0;  // dialog units; the place is on the screen
    bool system_menu = false;   // a close box in the caption bar
    bool minimise_box = false;
    std::vector<ControlSpec> controls;
};

enum class ScrollCode {
    line_left,
    line_right,
    page_left,
    page_right,
    thumb_position,  // the thumb was released at `thumb`
    thumb_track,     // the thumb is being dragged and stands at `thumb`
    top,
    bottom,
    end_scroll,
};

enum class EventKind {
    open,    // before the dialog is first shown
    command, // a button, check box, radio button or menu entry, or a command sent by code
    scroll,  // a horizontal scroll bar
    close,   // the window system asks the dialog to close
    timer,
};

struct DialogEvent {
    EventKind kind = EventKind::open;
    int id = 0;  // command id, scroll bar id or timer id
    ScrollCode code = ScrollCode::end_scroll;
    int thumb = 0;
};

class Dialog;
// Returns whether it handled the event. An unhandled close request becomes
// command 2 (Cancel), as a dialog manager does.
using DialogProcedure = std::function<bool(Dialog&, const DialogEvent&)>;

inline constexpr int id_ok = 1;
inline constexpr int id_cancel = 2;
