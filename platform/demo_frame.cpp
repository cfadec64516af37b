#include "demo_frame.h"

#include <algorithm>
#include <cctype>

#include "faces.h"
#include "file_chooser.h"
#include "help.h"
#include "image_faces.h"
#include "message_box.h"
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
    // The frame of the parameter groups, widened when the buttons need it.
    const int left = std::min(15, button_x.front() - 7), right = std::max(180, button_x.back() + 28);
    std::vector<ControlSpec> row{{-1, ControlKind::shaded_frame, "", left, 15, right - left, 40}};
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
    // Six buttons about as far apart as the five were, so that the labels keep
    // their room; the last is Other….
    static constexpr int still_x[] = {12, 42, 72, 102, 132, 162};
    DialogTemplate layout;
    layout.name = "MainBox";
    layout.caption = caption;
    layout.x = 10;
    layout.y = 15;
    layout.width = 195;
    layout.height = 300;
    layout.controls = image_row(still_images, still_x);
    const int other_x = still_x[std::size(still_images)];
    layout.controls.insert(layout.controls.begin() + 1 + std::ptrdiff_t(std::size(still_images)),
                           {other_image_button, ControlKind::bitmap_button, "Other…", other_x, 20, 20, 20, style_none,
                            "std:other"});
    layout.controls.push_back({other_image_button + label_offset, ControlKind::text_centred, "Other…", other_x - 8, 43,
                               36, 8, style_disabled});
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

void DemoFrame::open(Dialog& dialog) { light(dialog, chosen_image_); }

void DemoFrame::light(Dialog& dialog, int image) {
    if (dialog.has_control(chosen_image_ + label_offset)) dialog.enable(chosen_image_ + label_offset, false);
    chosen_image_ = image;
    if (dialog.has_control(chosen_image_ + label_offset)) dialog.enable(chosen_image_ + label_offset, true);
}

void DemoFrame::choose_own_picture(Dialog& dialog) {
    const auto source = choose_picture_file(&dialog);
    if (!source) return;
    auto picture = OwnPicture::import(*source, temp_dir_);
    if (!picture) {
        show_error_box(&dialog, *source, "Can't use this picture: " + picture.error());
        return;
    }
    own_ = std::move(*picture);
    dialog.set_text(other_image_button + label_offset, own_->label().substr(0, label_limit));
    light(dialog, other_image_button);
}

bool DemoFrame::command(Dialog& dialog, int id) {
    if (id == other_image_button) {
        choose_own_picture(dialog);
    } else if (id >= first_image_button && id <= first_image_button + 9) {
        if (own_) {  // another image clicked: the copy goes, Other… asks afresh
            own_.reset();
            dialog.set_text(other_image_button + label_offset, "Other…");
        }
        light(dialog, id);
    } else if (id == id_help) {
        if (show_help_topic(&dialog, help_context_)) help_shown_ = true;
    } else if (id == id_close) {
        if (help_shown_) quit_help(&dialog);
        own_.reset();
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

bool DemoFrame::show_outcome(Dialog& dialog, const Failure* failure, const std::string& quality) {
    if (failure) show_failure_boxes(&dialog, *failure);
    dialog.set_text(quality_readout, failure ? std::string() : quality);
    return !failure;
}

void DemoFrame::follow_check_box(Dialog& dialog, int box, std::initializer_list<int> members) {
    const bool on = dialog.checked(box);
    for (int member : members) dialog.enable(member, on);
}

std::string DemoFrame::chosen_base_name(const Dialog& dialog) const { return dialog.text(chosen_image_, 21); }

std::string DemoFrame::chosen_input_path(const Dialog& dialog, const std::string& data_dir) const {
    if (own_picture_chosen()) return own_->path();
    return data_dir + chosen_base_name(dialog) + ".TOV";
}

std::string DemoFrame::chosen_label(const Dialog& dialog) const {
    // A caption is one word of the viewer's command line, "~" standing for a
    // blank, so that "my photo" stays one word.
    std::string label = dialog.text(chosen_image_ + label_offset, label_limit);
    std::replace_if(label.begin(), label.end(), [](unsigned char c) { return std::isspace(c); }, '~');
    return label;
}
