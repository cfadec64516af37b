#include "message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QString>

#include <algorithm>
#include <cmath>
#include <string>

#include "dialog.h"
#include "placement.h"

namespace {

// The texts' column in dialog units. The template's own title line
// (130 × 8) and message (130 × 26) are the least a box has.
struct TextColumn {
    int width = 130;
    int title_height = 8;
    int message_height = 26;
};

constexpr int column_left = 65;    // from the box's left edge to the texts
constexpr int column_margin = 14;  // from the texts to the box's right edge

// The box around a column of texts: the frame holds the picture and the
// texts, the rule and the OK button follow below, the button centred.
DialogTemplate box_template(const char* name, const char* default_title, int picture_id, const char* picture,
                            TextColumn column = {}) {
    const int width = column_left + column.width + column_margin;
    const int message_y = 16 + column.title_height + 5;
    const int frame_height = std::max(49, message_y + column.message_height + 4 - 10);
    const int rule_y = 10 + frame_height + 10;
    const int ok_y = rule_y + 10;
    DialogTemplate box;
    box.name = name;
    box.x = 85;
    box.y = 70;
    box.width = width;
    box.height = ok_y + 25 + 9;
    box.controls = {
        {-1, ControlKind::shaded_frame, "", 8, 10, width - 16, frame_height},
        {box_title_id, ControlKind::text_left, default_title, column_left, 16, column.width, column.title_height},
        {box_message_id, ControlKind::text_left, "(unknown)", column_left, message_y, column.width,
         column.message_height},
        {-1, ControlKind::shade_line, "", 0, rule_y, width + 1, 1},
        {picture_id, ControlKind::picture, "", 12, 14, 25, 38, style_none, picture},
        {id_ok, ControlKind::bitmap_button, "OK", (width - 37) / 2, ok_y, 37, 25, style_default, "std:ok"},
    };
    return box;
}

// The fewest dialog units that cover `pixels` (the dialog rounds units to
// the nearest pixel, which then covers them too).
int units_for(int pixels, double unit) { return std::max(0, int(std::ceil(pixels / unit - 1e-9))); }

// The column that shows both texts whole: as wide as the wider one's longest
// line, up to what the screen's available width leaves for it, and as high
// as the texts then wrap. A title that fits one line stays one line, as in
// the template.
TextColumn fit_column(const QString& title, const QString& message, const Window* owner) {
    const DialogUnitSize unit = dialog_unit_size();
    const QFontMetrics metrics(QApplication::font("QLabel"));
    const Box area = available_area(owner ? owner->widget() : nullptr);
    const int widest = std::max(TextColumn{}.width, int((area.width - 2) / unit.x) - column_left - column_margin);
    auto one_line_width = [&](const QString& text) {
        return units_for(metrics.boundingRect(QRect(), 0, text).width(), unit.x);
    };
    TextColumn column;
    column.width = std::clamp(std::max(one_line_width(title), one_line_width(message)), column.width, widest);
    const int pixels_across = int(column.width * unit.x + 0.5);
    auto wrapped_height = [&](const QString& text) {
        return units_for(metrics.boundingRect(QRect(0, 0, pixels_across, 1 << 20), Qt::TextWordWrap, text).height(),
                         unit.y);
    };
    if (title.contains('\n') || one_line_width(title) > column.width)
        column.title_height = std::max(16, wrapped_height(title));  // 16 and more: the dialog wraps the line
    column.message_height = std::max(column.message_height, wrapped_height(message));
    return column;
}

struct BoxKind {
    const char* name;
    const char* default_title;
    int picture_id;
    const char* picture;
};

constexpr BoxKind error_box{"ErrorBox", "Error:", error_picture_id, "std:error"};
constexpr BoxKind info_box{"InfoBox", "Info:", info_picture_id, "std:info"};

// The boxes' procedure: both boxes behave alike.
void show_box(const BoxKind& kind, Window* owner, std::optional<std::string_view> title,
              std::optional<std::string_view> message) {
    const std::optional<std::string> title_text(title), message_text(message);
    const auto shown = [](const std::optional<std::string>& text, const char* fallback) {
        return text ? QString::fromStdString(*text) : QString::fromLatin1(fallback);
    };
    const DialogTemplate layout =
        box_template(kind.name, kind.default_title, kind.picture_id, kind.picture,
                     fit_column(shown(title_text, kind.default_title), shown(message_text, "(unknown)"), owner));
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
    static const DialogTemplate box =
        box_template(error_box.name, error_box.default_title, error_box.picture_id, error_box.picture);
    return box;
}

const DialogTemplate& info_box_template() {
    static const DialogTemplate box =
        box_template(info_box.name, info_box.default_title, info_box.picture_id, info_box.picture);
    return box;
}

void show_error_box(Window* owner, std::optional<std::string_view> title, std::optional<std::string_view> message) {
    show_box(error_box, owner, title, message);
}

void show_info_box(Window* owner, std::optional<std::string_view> title, std::optional<std::string_view> message) {
    show_box(info_box, owner, title, message);
}

void show_failure_boxes(Window* owner, const Failure& failure) {
    for (const FailureMessage& message : failure.messages()) show_error_box(owner, message.title, message.text);
}
