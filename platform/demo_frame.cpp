#include "demo_frame.h"

#include <algorithm>

#include "faces.h"
#include "help.h"
#include "image_faces.h"
#include "result_launch.h"

void register_image_faces(std::span<const ImageChoice> images) {
    for (const ImageChoice& image : images) {
        const std::string face = std::string("image:") + image.base_name;
        if (!face_exists(face))
            if (auto grey = image_face(image.base_name); !grey.empty()) register_face(face, grey_face(32, 32, grey.data()));
    }
}

std::vector<ControlSpec> image_row(std::span<const ImageChoice> images, std::span<const int> button_x) {
    register_image_faces(images);
    std::vector<ControlSpec> row{{-1, ControlKind::shaded_frame, "", 15, 15, 165, 40}};
    for (std::size_t i = 0; i < images.size(); ++i) {
        const ImageChoice& image = images[i];
        const std::string face = std::string("image:") + image.base_name;
        row.push_back({image.button, ControlKind::bitmap_button, image.base_name, button_x[i], 20, 20, 20, style_none, face});
    }
    // A label reaches 8 units either side of its button, past the middle
    // between two buttons, so that a name of nine letters (Astronaut) is not
    // cut; the names are centred, so neighbours' texts still stand apart.
    for (std::size_t i = 0; i < images.size(); ++i)
        row.push_back({images[i].button + label_offset, ControlKind::text_centred, images[i].label, button_x[i] - 8, 43,
                       36, 8, style_disabled});
    return row;
}

ControlSpec quality_readout_control() { return {quality_readout, ControlKind::text_centred, "", 10, 228, 175, 9}; }

std::vector<ControlSpec> bottom_row(bool with_setup) {
    std::vector<ControlSpec> row{{-1, ControlKind::shade_line, "", 0, 240, 195, 2}};
    if (with_setup) {
        row.push_back({id_run, ControlKind::bitmap_button, "Run", 8, 258, 37, 25, style_default, "std:run"});
        row.push_back({id_close, ControlKind::bitmap_button, "Close", 50, 258, 37, 25, style_none, "std:close"});
        row.push_back({id_setup, ControlKind::bitmap_button, "Set Up", 92, 258, 37, 25, style_none, "std:setup"});
        row.push_back({id_help, ControlKind::bitmap_button, "Help", 134, 258, 37, 25, style_none, "std:help"});
    } else {
        row.push_back({id_run, ControlKind::bitmap_button, "Run", 20, 258, 37, 25, style_default, "std:run"});
        row.push_back({id_close, ControlKind::bitmap_button, "Close", 79, 258, 37, 25, style_none, "std:close"});
        row.push_back({id_help, ControlKind::bitmap_button, "Help", 138, 258, 37, 25, style_none, "std:help"});
    }
    return row;
}

DialogTemplate still_demo_template(const std::string& caption, std::vector<ControlSpec> own_controls) {
    static constexpr int still_x[] = {25, 56, 87, 118, 149};
    DialogTemplate layout;
    layout.name = "MainBox";
    layout.caption = caption;
    layout.x = 10;
    layout.y = 15;
    layout.width = 195;
    layout.height = 300;
    layout.controls = image_row(still_images, still_x);
    layout.controls.insert(layout.controls.end(), own_controls.begin(), own_controls.end());
    layout.controls.push_back(quality_readout_control());
    const auto bottom = bottom_row(false);
    layout.controls.insert(layout.controls.end(), bottom.begin(), bottom.end());
    return layout;
}

Box demo_territory() {
    // A caption and edges as a desktop draws them; the exact frame is not
    // known before the windows are shown.
    constexpr int edge = 4, caption = 30, picture = 256;
    DialogTemplate dialog;
    dialog.x = 10;
    dialog.y = 15;
    dialog.width = 195;
    dialog.height = 300;
    const Box client = dialog_screen_box(dialog);
    int left = client.x - edge, top = client.y - caption, right = client.right() + edge, bottom = client.bottom() + edge;
    for (const ScreenPosition& at : viewer_positions) {
        left = std::min(left, at.x);
        top = std::min(top, at.y);
        right = std::max(right, at.x + picture + 2 * edge);
        bottom = std::max(bottom, at.y + picture + caption + edge);
    }
    return {left, top, right - left, bottom - top};
}

int stepped_position(ScrollCode code, int position, int thumb, int max) {
    switch (code) {
        case ScrollCode::line_left: position -= 1; break;
        case ScrollCode::line_right: position += 1; break;
        case ScrollCode::page_left: position -= 2; break;
        case ScrollCode::page_right: position += 2; break;
        case ScrollCode::thumb_position:
        case ScrollCode::thumb_track: position = thumb; break;
        case ScrollCode::top: position = 0; break;
        case ScrollCode::bottom: position = max; break;
        case ScrollCode::end_scroll: break;
    }
    return std::clamp(position, 0, max);
}

void DemoFrame::open(Dialog& dialog) { dialog.send_command(chosen_image_); }

bool DemoFrame::command(Dialog& dialog, int id) {
    if (id >= first_image_button && id <= first_image_button + 9) {
        if (dialog.has_control(chosen_image_ + label_offset)) dialog.enable(chosen_image_ + label_offset, false);
        chosen_image_ = id;
        if (dialog.has_control(chosen_image_ + label_offset)) dialog.enable(chosen_image_ + label_offset, true);
    } else if (id == id_help) {
        if (show_help_topic(&dialog, help_context_)) help_shown_ = true;
    } else if (id == id_close) {
        if (help_shown_) quit_help(&dialog);
        dialog.end(1);
    }
    return true;
}

bool DemoFrame::close(Dialog& dialog) {
    command(dialog, id_close);
    return false;
}

int DemoFrame::step(Dialog& dialog, const DialogEvent& event, int max, int& stored) {
    stored = stepped_position(event.code, stored, event.thumb, max);
    dialog.set_scroll_position(event.id, stored);
    return stored;
}

void DemoFrame::follow_check_box(Dialog& dialog, int box, std::initializer_list<int> members) {
    const bool on = dialog.checked(box);
    for (int member : members) dialog.enable(member, on);
}

std::string DemoFrame::chosen_base_name(const Dialog& dialog) const { return dialog.text(chosen_image_, 21); }
std::string DemoFrame::chosen_label(const Dialog& dialog) const {
    return dialog.text(chosen_image_ + label_offset, 21);
}
