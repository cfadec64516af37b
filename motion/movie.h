// The movie of a motion run: four windows of the class "Movies" showing the
// sequence, the prediction, the frame difference and the displaced frame
// difference, stepped by the right button or a 200 ms timer, all together
// (synchronised) or the active window alone.
//
// The images are grey values, N of each kind, C x R bytes apiece, shown
// through the display's greys; the sequence window shows frame f and the
// other three frame f + 1, which they predict or compare. "Save As..." writes
// the image a window shows, as its grey values.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "local_loop.h"
#include "picture_window.h"
#include "tov_file.h"

inline constexpr int movie_step = 101;
inline constexpr int movie_synchronise = 102;
inline constexpr int movie_continuous = 110;
inline constexpr int movie_copy = 111;
inline constexpr int movie_destroy_all = 112;
inline constexpr int movie_save_as = 280;  // the viewer's id for the same command
inline constexpr int movie_timer = 100;
inline constexpr int movie_interval_ms = 200;

enum MovieWindow { sequence_window, prediction_window, difference_window, displaced_window };

// What outlives a movie: the synchronisation, which the next movie keeps,
// and whether a timer runs.
struct MovieSettings {
    bool synchronised = true;
    bool timer_running = false;
};

struct MovieImages {
    std::span<const std::uint8_t> frames;  // frames 0..N-1
    std::span<const std::uint8_t> predictions, differences, displaced;
};

std::vector<MenuItem> movie_menu();

class Movie {
public:
    // Creates and shows the four windows, still, in a square beside the
    // dialog `beside` (or from the default place when there is none).
    Movie(ImageSize frame, int steps, std::string sequence_label, MovieImages images, MovieSettings& settings,
          Window* beside = nullptr);
    ~Movie();
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;

    // During the computation: step k is done; all four windows show it at
    // once, the sequence window with `current_frame`.
    void show_computed_step(int k, std::span<const std::uint8_t> current_frame);
    // The computation is over: the sequence window shows the run's frames.
    void computation_done();
    // Serves the program until Destroy All.
    void play();

    PictureWindow& window(MovieWindow which) { return *windows_[std::size_t(which)]; }
    int shown_frame(MovieWindow which) const { return shown_frame_[std::size_t(which)]; }
    int current_index() const { return current_index_; }
    bool still() const { return still_; }
    bool ended() const { return ended_; }

private:
    bool handle(MovieWindow which, const WindowEvent& event);
    void step(MovieWindow pressed, bool by_press);
    void show(MovieWindow which);
    void save_as(MovieWindow which);
    std::span<const std::uint8_t> image(MovieWindow which, int f) const;
    void end();

    ImageSize frame_;
    int steps_;
    std::string label_;
    MovieImages images_;
    MovieSettings& settings_;
    std::span<const std::uint8_t> current_frame_;  // while the computation runs
    std::vector<std::uint8_t> shown_;              // display values of the image being shown
    std::array<int, 4> shown_frame_{};
    int current_index_ = 0;
    bool still_ = true;
    bool ended_ = false;
    std::array<std::unique_ptr<PictureWindow>, 4> windows_;
    // Declared after the windows: it goes first. Its commands are the movie's
    // menu, as the sequence window's.
    LocalLoop loop_{[this](int id) { return !windows_[0]->destroyed() && windows_[0]->send_command(id); }};
};
