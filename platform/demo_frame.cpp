#include "demo_frame.h"

#include <algorithm>
#include <cctype>

#include "coder.h"
#include "faces.h"
#include "file_chooser.h"
#include "help.h"
#include "image_faces.h"
#include <QPointer>
#include <QWidget>

#include "message_box.h"
#include "placement.h"
#include "rd_plot_window.h"
#include "result_launch.h"
#include "tov_file.h"

namespace {

// The curves of `technique` on the image in `input`, named `name`, or with no
// technique the best curve of every one (rd_best_curves); the other training
// set of a sweep that has one (VQ's) read from `data_dir`. A picture of the user's own has no row in DPCM's
// tables: its predictor is fitted to it, as the DPCM demo's run does.
RdComputation curves_of(const CoderDescriptor* technique, std::string input, std::string name, bool own_picture,
                        std::string data_dir) {
    return [=](const RdProgress& progress) -> Result<RdCurveSet> {
        const TovImage image = TRY(load_tov_image(input));
        RdOptions options;
        options.dpcm_fit = own_picture;
        const NamedPicture coded{image.view(), name};
        if (!technique) return rd_best_curves(coded, options, progress);
        std::vector<TovImage> training;
        if (technique->sweep_trains_on_test_images)
            for (const std::string& other : rd_training_names(name))
                training.push_back(TRY(load_tov_image(data_dir + other + ".TOV")));
        for (const TovImage& other : training) options.vq_training.push_back(other.view());
        return rd_curves(*technique, coded, options, progress);
    };
}

const std::string last_run_label = "last run";

// The plot's place right or left of the demo's dialog and viewer places when
// the screen has room for it there; none when it has not.
std::optional<std::pair<int, int>> beside_the_viewers(const Dialog& dialog, const RdPlotRequest& request) {
    constexpr int edge = 4, caption = 30;  // as a desktop draws them, before the window is shown
    const Offset offset = main_window_offset();
    Box territory = demo_territory();
    territory.x += offset.dx;
    territory.y += offset.dy;
    const Box size{0, 0, request.width + 2 * edge, request.height + caption + edge};
    const GroupPlaces places =
        place_beside(territory, std::span<const Box>(&size, 1), 1, available_area(dialog.widget()));
    if (places.boxes[0].overlaps(territory)) return std::nullopt;
    return std::pair{places.boxes[0].x, places.boxes[0].y};
}

}  // namespace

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

namespace {

// The still demos' read-out: three lines from y = 228 (the quality; the rate
// and what it counts; a technique's further figure), the frame's bottom
// part under it.
constexpr int readout_top = 228, readout_lines = 3, text_line = 9;
constexpr int still_shade_line = readout_top + readout_lines * text_line + 3;
constexpr int still_height = still_shade_line + 60;

}  // namespace

ControlSpec curves_button_control() {
    return {curves_button, ControlKind::push_button, "Rate-distortion curves\u2026", 50, still_shade_line + 3, 95, 11};
}

ControlSpec quality_readout_control() {
    return {quality_readout, ControlKind::text_centred, "", 10, readout_top, 175, readout_lines * text_line};
}

std::vector<ControlSpec> bottom_row(bool with_setup, int shade_line) {
    std::vector<ControlSpec> row{{-1, ControlKind::shade_line, "", 0, shade_line, 195, 2}};
    const int y = shade_line + 18;
    if (with_setup) {
        row.push_back({id_run, ControlKind::bitmap_button, "Run", 8, y, 37, 25, style_default, "std:run"});
        row.push_back({id_close, ControlKind::bitmap_button, "Close", 50, y, 37, 25, style_none, "std:close"});
        row.push_back({id_setup, ControlKind::bitmap_button, "Set Up", 92, y, 37, 25, style_none, "std:setup"});
        row.push_back({id_help, ControlKind::bitmap_button, "Help", 134, y, 37, 25, style_none, "std:help"});
    } else {
        row.push_back({id_run, ControlKind::bitmap_button, "Run", 20, y, 37, 25, style_default, "std:run"});
        row.push_back({id_close, ControlKind::bitmap_button, "Close", 79, y, 37, 25, style_none, "std:close"});
        row.push_back({id_help, ControlKind::bitmap_button, "Help", 138, y, 37, 25, style_none, "std:help"});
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
    layout.height = still_height;
    layout.controls = image_row(still_images, still_x);
    const int other_x = still_x[std::size(still_images)];
    layout.controls.insert(layout.controls.begin() + 1 + std::ptrdiff_t(std::size(still_images)),
                           {other_image_button, ControlKind::bitmap_button, "Other…", other_x, 20, 20, 20, style_none,
                            "std:other"});
    layout.controls.push_back({other_image_button + label_offset, ControlKind::text_centred, "Other…", other_x - 8, 43,
                               36, 8, style_disabled});
    layout.controls.insert(layout.controls.end(), own_controls.begin(), own_controls.end());
    layout.controls.push_back(quality_readout_control());
    layout.controls.push_back(curves_button_control());
    const auto bottom = bottom_row(false, still_shade_line);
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
    dialog.height = still_height;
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

DemoFrame::DemoFrame(int help_context, std::string temp_dir, const CoderDescriptor* technique, std::string data_dir)
    : help_context_(help_context), temp_dir_(std::move(temp_dir)), technique_(technique), data_dir_(std::move(data_dir)) {}

DemoFrame::~DemoFrame() {
    close_comparison();
    close_curves();
}

void DemoFrame::open(Dialog& dialog) { light(dialog, chosen_image_); }

RdPlotWindow* DemoFrame::curves_plot() const { return plot_ && !plot_->destroyed() ? plot_.get() : nullptr; }

RdPlotWindow* DemoFrame::comparison_plot() const {
    return comparison_ && !comparison_->destroyed() ? comparison_.get() : nullptr;
}

void DemoFrame::close_curves() {
    if (plot_ && !plot_->destroyed()) plot_->destroy();
    plot_.reset();
}

void DemoFrame::close_comparison() {
    if (comparison_ && !comparison_->destroyed()) comparison_->destroy();
    comparison_.reset();
}

DemoFrame::PlotPicture DemoFrame::chosen_picture(const Dialog& dialog) const {
    if (own_picture_chosen()) return {own_->path(), own_->label(), own_->label(), true};
    return {chosen_input_path(dialog, data_dir_), chosen_base_name(dialog),
            dialog.text(label_of(chosen_image_), label_limit), false};
}

void DemoFrame::show_curves(Dialog& dialog) {
    if (!technique_) return;
    const PlotPicture picture = chosen_picture(dialog);
    const std::string& input = picture.input;
    if (RdPlotWindow* plot = curves_plot(); plot && plot_input_ == input) {
        plot->show();
        plot->widget()->raise();
        plot->widget()->activateWindow();
        return;
    }
    std::optional<std::pair<int, int>> position;
    if (RdPlotWindow* plot = curves_plot()) {  // another image: the new plot takes the old one's place
        const Box frame = frame_box(plot->widget());
        position = std::pair{frame.x, frame.y};
    }
    close_curves();
    RdPlotRequest request{"Rate-distortion curves of " + picture.name,
                          curves_of(technique_, input, picture.name, picture.own, data_dir_), position};
    // The plot is closed before the dialog goes (Close, the destructor); the
    // guard keeps a late call from a dialog that went some other way.
    request.compare = [this, &dialog, alive = QPointer<QWidget>(dialog.widget()), picture] {
        if (alive) show_comparison(dialog, picture);
    };
    if (!request.position) request.position = beside_the_viewers(dialog, request);
    const bool beside_dialog = !request.position;
    plot_ = open_rd_plot(std::move(request));
    plot_input_ = input;
    if (beside_dialog) {  // the screen is too small for that: next to the dialog at least
        Window* plot = plot_.get();
        place_beside(&dialog, std::span<Window* const>(&plot, 1), 1);
    }
    if (last_run_) plot_->set_current(*last_run_, last_run_label);
}

void DemoFrame::follow_image(Dialog& dialog) {
    last_run_.reset();  // a run of another image
    const std::string input = chosen_input_path(dialog, data_dir_);
    // A comparison runs every technique's whole sweep. It was asked for on one
    // picture; rather than start that work unasked for the next, it closes,
    // and the new picture's plot offers it again.
    if (comparison_plot() && comparison_input_ != input) close_comparison();
    if (curves_plot() && plot_input_ != input) show_curves(dialog);
}

void DemoFrame::show_comparison(Dialog& dialog, const PlotPicture& picture) {
    if (RdPlotWindow* open = comparison_plot(); open && comparison_input_ == picture.input) {
        open->raise();
        return;
    }
    close_comparison();
    comparison_ = open_rd_plot({"Every technique on " + picture.label,
                                curves_of(nullptr, picture.input, picture.name, picture.own, data_dir_)});
    comparison_input_ = picture.input;
    if (RdPlotWindow* plot = curves_plot()) place_clear_beside(plot, &dialog, comparison_.get());
}

void DemoFrame::mark_run(const RdPoint& point) {
    last_run_ = point;
    if (RdPlotWindow* plot = curves_plot()) plot->set_current(point, last_run_label);
}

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
    follow_image(dialog);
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
        follow_image(dialog);
    } else if (id == curves_button) {
        show_curves(dialog);
    } else if (id == id_help) {
        if (show_help_topic(&dialog, help_context_)) help_shown_ = true;
    } else if (id == id_close) {
        if (help_shown_) quit_help(&dialog);
        close_comparison();
        close_curves();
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
