/*
 * Runs four picture windows over image buffers that the caller owns, with one frame number per
 * window in shown_frame_. Window events come in through handle, which moves frames with step,
 * flips a switch, saves, copies or ends the movie; show then turns a window's current image into
 * display values and a caption. While the run is computed, show_computed_step supplies the frames;
 * computation_done goes over to the stored sequence, and play serves the windows until end quits
 * the loop.
 */
#include "movie.h"

#include <algorithm>
#include <cstdio>

#include "grey.h"
#include "placement.h"
#include "save_as.h"

namespace {

constexpr const char* first_captions[4] = {
    "Original Image (frame x)",
    "Prediction (frame x+1)",
    "Difference (frame x+1)",
    "Displaced Difference (frame x+1)",
};

// Without a dialog to stand beside, the sequence window's place.
constexpr Offset first_place{280, 10};

}  // namespace

std::vector<MenuItem> movie_menu() {
    std::vector<MenuItem> menu = {{movie_continuous, "Continuous/Still"}, {0, ""}, {movie_synchronise, "(un)Synchronize"},
                                  {0, ""}, {movie_copy, "Copy2Clipboard"}, {0, ""}, {movie_destroy_all, "Destroy All"},
                                  {0, ""}, {movie_save_as, "Save As..."}};
    for (MenuItem& item : zoom_menu_items()) menu.push_back(std::move(item));
    return menu;
}

// The image spans and the settings are kept, not copied, so both must outlive the movie. At least
// one step is needed, since the last frame's index is steps_ - 1.
Movie::Movie(ImageSize frame, int steps, std::string sequence_label, MovieImages images, MovieSettings& settings,
             Window* beside)
    : frame_(frame),
      steps_(steps),
      label_(std::move(sequence_label)),
      images_(images),
      settings_(settings),
      shown_(frame.pixels()) {
    for (int w = 0; w < 4; ++w) {
        WindowSpec spec;
        spec.class_name = "Movies";
        spec.caption = first_captions[w];
        // The whole frame is shown; the window system's frame comes around it.
        spec.position = std::make_pair(first_place.dx, first_place.dy);
        spec.width = frame.columns;
        spec.height = frame.rows;
        spec.minimise_box = false;
        spec.menu = movie_menu();
        spec.zoomable = true;
        const auto which = MovieWindow(w);
        // The handler captures `this`, so a Movie must stay where it was built; `which` is
        // captured by value, giving each window its own number.
        windows_[std::size_t(w)] = std::make_unique<PictureWindow>(
            spec, [this, which](PictureWindow&, const WindowEvent& event) { return handle(which, event); });
        // The first window created owns the movie's timer.
        still_ = true;
        // The flag is set in the first pass, so the other three windows skip this.
        if (!settings_.timer_running) {
            windows_[std::size_t(w)]->start_timer(movie_timer, movie_interval_ms);
            settings_.timer_running = true;
        }
        windows_[std::size_t(w)]->show();
    }
    // By their frames, so that none covers another, beside the dialog.
    std::array<Window*, 4> all{};
    for (int w = 0; w < 4; ++w) all[std::size_t(w)] = windows_[std::size_t(w)].get();
    place_beside(beside, all, 2, first_place);
}

Movie::~Movie() {
    // However the movie goes, its timer goes with it, so the next one starts its own.
    settings_.timer_running = false;
    // Done in the body, while loop_ and the settings can still be used: a destroy event goes
    // through handle to end, which needs both. Windows already closed are passed over.
    for (auto& window : windows_)
        if (window && !window->destroyed()) window->destroy();
}

// The caller's frame must stay valid until the next call or computation_done, because a later show
// or save reads it again.
void Movie::show_computed_step(int k, std::span<const std::uint8_t> current_frame) {
    current_frame_ = current_frame;
    current_index_ = k;
    shown_frame_.fill(k);
    for (int w = 0; w < 4; ++w) show(MovieWindow(w));
}

void Movie::computation_done() {
    // Emptying the span makes image take the sequence from images_.frames again, so this comes
    // before the windows are shown.
    current_frame_ = {};
    current_index_ = steps_ - 1;
    shown_frame_.fill(current_index_);
    for (int w = 0; w < 4; ++w) show(MovieWindow(w));
}

void Movie::play() {
    // A movie ended before play has already told its loop to quit, so the loop is not entered.
    if (!ended_) loop_.run();
}

std::span<const std::uint8_t> Movie::image(MovieWindow which, int f) const {
    // Images of a kind lie end to end: with frames of 176 x 144, 25344 bytes each, image 2 starts
    // at byte 50688.
    const std::size_t size = frame_.pixels(), at = std::size_t(f) * size;
    switch (which) {
        // While a computed frame is set it is returned whatever f is; the other three kinds go by
        // f.
        case sequence_window: return current_frame_.empty() ? images_.frames.subspan(at, size) : current_frame_;
        case prediction_window: return images_.predictions.subspan(at, size);
        case difference_window: return images_.differences.subspan(at, size);
        default: return images_.displaced.subspan(at, size);
    }
}

void Movie::show(MovieWindow which) {
    PictureWindow& window = *windows_[std::size_t(which)];
    // Synchronised steps call this for all four windows, including any already closed.
    if (window.destroyed()) return;
    const int f = shown_frame_[std::size_t(which)];
    const auto grey = image(which, f);
    // shown_ was sized to one frame in the constructor, so the values fit without resizing.
    std::transform(grey.begin(), grey.end(), shown_.begin(), display_grey);
    window.set_picture(shown_, frame_.columns, frame_.rows, frame_.columns);
    char caption[160];
    switch (which) {
        case sequence_window: std::snprintf(caption, sizeof caption, "%s (frame %2d)", label_.c_str(), f); break;
        case prediction_window: std::snprintf(caption, sizeof caption, "Prediction (frame %2d)", f + 1); break;
        case difference_window: std::snprintf(caption, sizeof caption, "Difference (frame %2d)", f + 1); break;
        default: std::snprintf(caption, sizeof caption, "Displaced Difference (frame %2d)", f + 1); break;
    }
    window.set_caption(caption);
    window.repaint_now();
}

// Unsynchronised, the active window moves; a right-button press activates
// the window pressed, so that one moves.
void Movie::step(MovieWindow pressed, bool by_press) {
    if (settings_.synchronised) {
        // Wraps at the end: with 10 steps, index 9 is followed by 0. Only this branch moves
        // current_index_, so after stepping windows singly and synchronising again, all four jump
        // to the frame after the last common one.
        current_index_ = current_index_ + 1 == steps_ ? 0 : current_index_ + 1;
        shown_frame_.fill(current_index_);
        for (int w = 0; w < 4; ++w) show(MovieWindow(w));
        return;
    }
    for (int w = 0; w < 4; ++w) {
        // A timer tick or the step command ignores `pressed` and looks for the active window; when
        // none of the four is active, nothing moves.
        const bool moves = by_press ? w == pressed : windows_[std::size_t(w)]->active();
        if (!moves) continue;
        int& f = shown_frame_[std::size_t(w)];
        f = f + 1 == steps_ ? 0 : f + 1;
        show(MovieWindow(w));
        return;
    }
}

void Movie::save_as(MovieWindow which) {
    static constexpr const char* kinds[4] = {"frame", "prediction", "difference", "displaced"};
    const int f = shown_frame_[std::size_t(which)];
    // The number agrees with the caption: at index 4 the sequence suggests frame_04.png and the
    // prediction prediction_05.png.
    const int number = which == sequence_window ? f : f + 1;
    char suggested[40];
    std::snprintf(suggested, sizeof suggested, "%s_%02d.png", kinds[which], number);
    // Taken from image and not from shown_, which holds display values and is overwritten by
    // whichever window was shown last.
    const auto grey = image(which, f);
    const GreyPicture picture{frame_, std::vector<std::uint8_t>(grey.begin(), grey.end())};
    save_picture_as(windows_[std::size_t(which)].get(), {tov_header_for(frame_), picture, suggested, std::nullopt});
}

void Movie::end() {
    // Destroy All and the closing of any window both lead here, so later calls must do nothing.
    if (ended_) return;
    ended_ = true;
    windows_[0]->stop_timer(movie_timer);
    settings_.timer_running = false;
    loop_.quit();
}

bool Movie::handle(MovieWindow which, const WindowEvent& event) {
    PictureWindow& window = *windows_[std::size_t(which)];
    switch (event.kind) {
        case WindowEventKind::left_button: window.open_popup_menu(event.x, event.y); return true;
        case WindowEventKind::right_button: step(which, true); return true;
        case WindowEventKind::timer:
            // The timer keeps running while the movie is still; its ticks are just dropped, so
            // Continuous/Still only has to flip the flag.
            if (!still_) step(which, false);
            return true;
        case WindowEventKind::destroy: end(); return true;  // closed by the window system: the movie ends
        case WindowEventKind::command:
            switch (event.id) {
                case movie_step: step(which, false); return true;
                case movie_continuous: still_ = !still_; return true;
                case movie_synchronise: settings_.synchronised = !settings_.synchronised; return true;
                case movie_copy: window.copy_to_clipboard(); return true;
                case movie_destroy_all: end(); return true;
                case movie_save_as: save_as(which); return true;
                // False reports the command as not handled here.
                default: return false;
            }
    }
    return false;
}
