// The main dialog of sterkavi, "Motion Estimation - Demo": a test sequence,
// a block-matching search method (whose range the run takes as it stands),
// a block size and the last frame, and Run, which plays the results as a
// movie and shows the run's figures (mean squared frame difference and
// displaced frame difference, prediction gain) under the controls. The demo keeps its own configuration file (SEQUDIR, MOVEDIR,
// TEMPDIR) beside its executable, with its own Set Up.
#pragma once

#include <functional>
#include <string>

#include "demo_frame.h"
#include "dir_config.h"
#include "help_topics.h"
#include "motion_run.h"
#include "setup_dialog.h"

// The line of the last run's figures, empty until a run has computed its steps.
inline constexpr int motion_readout_id = 350;

// The dialog's own controls (the frame's are in demo_frame.h).
namespace motion_ids {
// The sequences' buttons, named by the sequences' files.
inline constexpr int trevor_button = 100, miss_button = 101, car_button = 102, split_button = 103;
inline constexpr int brute_force = 310, one_at_a_time = 311, n_step = 312;
// The search range: what it is (displacement or steps), its bar and its value.
inline constexpr int range_caption = 320, range_bar = 321, range_text = 322;
inline constexpr int block_4 = 330, block_8 = 331, block_16 = 332;
inline constexpr int first_block = block_4, last_block = block_16;
inline constexpr int end_bar = 340, end_text = 341;
// The fields of its Set Up, in the order of the keys.
inline constexpr int sequences_field = setup_field_ids[0], vectors_field = setup_field_ids[1],
                     temp_field = setup_field_ids[2];
}  // namespace motion_ids

inline constexpr ImageChoice sequences[] = {
    {motion_ids::trevor_button, "trevor", "Astronaut"},
    {motion_ids::miss_button, "miss", "Camman"},
    {motion_ids::car_button, "car", "Coffee"},
    {motion_ids::split_button, "split", "Cat"},
};

class MotionDialog {
public:
    explicit MotionDialog(std::string config_path);

    DialogTemplate layout() const;
    DialogProcedure procedure();
    // The dialog's result: 1 after Close, 0 when the configuration stayed
    // incorrect.
    int run();

    // What the next Run passes on.
    MotionRunParameters run_parameters(const Dialog& dialog) const;
    const DirConfig& config() const { return config_; }
    bool busy() const { return busy_; }
    const MovieSettings& movie_settings() const { return movie_settings_; }

    // Tests: sees each movie once its steps are shown, before it plays.
    void on_movie(std::function<void(Movie&)> hook) { on_movie_ = std::move(hook); }

private:
    bool handle(Dialog& dialog, const DialogEvent& event);
    void choose_displacement_method(Dialog& dialog, int id);
    void choose_n_step(Dialog& dialog);
    // The range bar at range_position_ of 0..max, its value and its caption.
    void show_range(Dialog& dialog, int max, int value, const char* caption);
    void run_demo(Dialog& dialog);
    SetupSpec setup_spec();
    void setup_loop(Dialog& dialog);

    std::string config_path_;
    DirConfig config_;
    DemoFrame frame_{help_motion};
    MovieSettings movie_settings_;
    int search_method_ = 0;
    int block_choice_ = 0;
    int range_position_ = 7;
    int saved_displacement_position_ = 7;
    int saved_steps_position_ = 2;
    int end_position_ = 3;
    bool busy_ = false;
    std::function<void(Movie&)> on_movie_;
};
