#include "message_box.h"

#include <string>

#include "dialog.h"

namespace {

DialogTemplate box_template(const char* name, const char* default_title, int picture_id, const char* picture) {
    DialogTemplate box;
    box.name = name;
    box.x = 85;
    box.y = 70;
    box.width = 209;
    box.height = 113;
    box.controls = {
        {-1, ControlKind::shaded_frame, "", 8, 10, 193, 49},
        {box_title_id, ControlKind::text_left, default_title, 65, 16, 130, 8},
        {box_message_id, ControlKind::text_left, "(unknown)", 65, 29, 130, 26},
        {-1, ControlKind::shade_line, "", 0, 69, 210, 1},
        {picture_id, ControlKind::picture, "", 12, 14, 25, 38, style_none, picture},
        {id_ok, ControlKind::bitmap_button, "OK", 86, 79, 37, 25, style_default, "std:ok"},
    };
    return box;
}

// The boxes' procedure: both boxes behave alike.
void show_box(const DialogTemplate& layout, Window* owner, std::optional<std::string_view> title,
              std::optional<std::string_view> message) {
    const std::optional<std::string> title_text(title), message_text(message);
    run_modal_dialog(
        layout,
        [&](Dialog& box, const DialogEvent& event) {
            if (event.kind == EventKind::open) {
                if (title_text) box.set_text(box_title_id, *title_text);
                if (message_text) box.set_text(box_message_id, *message_text);
                return true;
            }
            if (event.kind == EventKind::command && (event.id == id_ok || event.id == id_cancel)) {
                box.end(1);
                return true;
            }
            return false;
        },
        owner);
}

}  // namespace

const DialogTemplate& error_box_template() {
    static const DialogTemplate box = box_template("ErrorBox", "Error:", 901, "std:error");
    return box;
}

const DialogTemplate& info_box_template() {
    static const DialogTemplate box = box_template("InfoBox", "Info:", 904, "std:info");
    return box;
}

void show_error_box(Window* owner, std::optional<std::string_view> title, std::optional<std::string_view> message) {
    show_box(error_box_template(), owner, title, message);
}

void show_info_box(Window* owner, std::optional<std::string_view> title, std::optional<std::string_view> message) {
    show_box(info_box_template(), owner, title, message);
}
