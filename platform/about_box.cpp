/*
 * Describes a small dialog as data, built afresh for each showing, and runs it modally with a
 * handler that closes it on OK or cancel.
 */
#include "about_box.h"

#include <QString>
#include <QSysInfo>

#include "dialog.h"

std::string platform_name() {
    QString kernel = QSysInfo::kernelType();
    // Qt gives the kernel's name in lower case, "linux" for instance. The check is needed because
    // an empty string has no first character to change.
    if (!kernel.isEmpty()) kernel[0] = kernel[0].toUpper();
    return "Qt " + std::to_string(QT_VERSION_MAJOR) + " on " + kernel.toStdString();
}

DialogTemplate about_box_template(const std::string& caption, const std::string& application_line) {
    DialogTemplate box;
    box.name = "AboutBox";
    box.caption = caption;
    box.system_menu = true;
    box.x = 136;
    box.y = 68;
    box.width = 141;
    box.height = 223;
    // The frame and the texts are centred near x = 70, half the box's width: 23 + 94 / 2 = 70.
    // Changing a width means moving its x too.
    box.controls = {
        {-1, ControlKind::shade_line, "", 0, 183, 143, 2},
        {-1, ControlKind::shaded_frame, "", 8, 6, 124, 169},
        {-1, ControlKind::text_centred, application_line, 23, 29, 94, 14},
        {-1, ControlKind::text_centred, "for", 57, 42, 27, 14},
        {-1, ControlKind::text_centred, platform_name(), 27, 55, 86, 13},
        {-1, ControlKind::text_centred, "Version 1.0", 42, 138, 56, 12},
        {id_ok, ControlKind::bitmap_button, "OK", 54, 191, 37, 25, style_default, "std:ok"},
    };
    return box;
}

void show_about_box(Window* owner, const std::string& caption, const std::string& application_line) {
    run_modal_dialog(
        about_box_template(caption, application_line),
        [](Dialog& box, const DialogEvent& event) {
            // OK and cancel both end the box with 1, and the result of run_modal_dialog is not
            // used.
            if (event.kind == EventKind::open) return true;
            if (event.kind == EventKind::command && (event.id == id_ok || event.id == id_cancel)) {
                box.end(1);
                return true;
            }
            return false;
        },
        owner);
}
