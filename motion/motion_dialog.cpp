/*
 * Turns the settings of a motion estimation dialog into one run's parameters and guards that run
 * against being started twice. Events arrive in `handle`, which keeps the chosen method, block
 * button and bar positions in members; `run_parameters` converts these to real values only when a
 * run starts. The bars work in positions from 0, and the small `_at` functions are the one place
 * where positions become values. One range bar serves two meanings, displacement and number of
 * steps, so each keeps a saved position while the other is shown. Opening must get a usable
 * configuration before the controls are set up.
 */
#include "motion_dialog.h"

#include <optional>

#include "help.h"
#include "message_box.h"
#include "wait_cursor.h"

namespace {

using namespace motion_ids;

// Indexed by button id minus `first_block`, so the order must follow the ids: block_8 is 331, 331
// - 330 = 1, which gives 8.
constexpr int block_sizes[3] = {4, 8, 16};

// Bar positions to values: displacement 1..10, steps 1..4, end image 2..9.
int displacement_at(int position) { return position + 1; }
int steps_at(int position) { return position + 1; }
// The bar runs over 0..7; the starting position 3 gives end image 5, hence five steps.
int end_image_at(int position) { return position + 2; }

// The captions of the three search methods are more than labels: `run_parameters` reads the chosen
// one back as the method name, which goes into making the vector file's name. Rewording a caption
// therefore changes which file a run asks for.
std::vector<ControlSpec> motion_controls() {
    return {
        {-1, ControlKind::text_left, "Sequences", 18, 30, 40, 8},
        {-1, ControlKind::shaded_frame, "", 15, 65, 165, 160},
        {-1, ControlKind::text_left, "Search method", 25, 82, 57, 8},
        {brute_force, ControlKind::radio_button, "Brute Force", 90, 70, 60, 10},
        {one_at_a_time, ControlKind::radio_button, "One at a Time", 90, 82, 60, 10},
        {n_step, ControlKind::radio_button, "N-Step", 90, 94, 60, 10},
        {range_caption, ControlKind::text_left, "", 25, 114, 60, 10},
        {range_bar, ControlKind::scroll_bar, "", 88, 113, 60, 10},
        {range_text, ControlKind::text_centred, "", 155, 113, 16, 10},
        {-1, ControlKind::shaded_frame, "", 65, 138, 65, 55},
        {-1, ControlKind::text_left, "Block Size", 68, 141, 39, 8},
        {block_4, ControlKind::radio_button, "  4 x  4", 77, 153, 50, 10},
        {block_8, ControlKind::radio_button, "  8 x  8", 77, 165, 50, 10},
        {block_16, ControlKind::radio_button, "16 x 16", 77, 177, 50, 10},
        {-1, ControlKind::shade_line, "", 15, 200, 165, 2},
        {-1, ControlKind::text_left, "End Image", 25, 209, 55, 10},
        {end_bar, ControlKind::scroll_bar, "", 88, 208, 60, 10},
        {end_text, ControlKind::text_centred, "", 155, 208, 16, 10},
        // Where the still demos show their quality: the figures of the last run.
        {motion_readout_id, ControlKind::text_centred, "", 10, 228, 175, 9},
    };
}

}  // namespace

MotionDialog::MotionDialog(std::string config_path) : config_path_(std::move(config_path)) {}

DialogTemplate MotionDialog::layout() const {
    static constexpr int button_x[] = {61, 92, 123, 154};
    DialogTemplate layout;
    layout.name = "MainBox";
    layout.caption = "Motion Estimation - Demo";
    layout.x = 10;
    layout.y = 15;
    layout.width = 195;
    layout.height = 300;
    layout.controls = image_row(sequences, button_x);
    for (ControlSpec& control : motion_controls()) layout.controls.push_back(std::move(control));
    for (ControlSpec& control : bottom_row(true, 240)) layout.controls.push_back(std::move(control));
    return layout;
}

// The returned procedure holds `this`, so the MotionDialog must outlive the dialog it serves.
DialogProcedure MotionDialog::procedure() {
    return [this](Dialog& dialog, const DialogEvent& event) { return handle(dialog, event); };
}

int MotionDialog::run() { return run_modal_dialog(layout(), procedure()); }

MotionRunParameters MotionDialog::run_parameters(const Dialog& dialog) const {
    MotionRunParameters parameters;
    parameters.sequence_name = frame_.chosen_base_name(dialog);
    parameters.sequence_label = dialog.text(label_of(frame_.chosen_image()), 24);
    parameters.method_name = dialog.text(search_method_);
    parameters.n_step = search_method_ == n_step;
    // The same bar position means different things by method: position 2 is 3 steps for N-Step but
    // a displacement of 3 otherwise.
    parameters.range_value = parameters.n_step ? steps_at(range_position_) : displacement_at(range_position_);
    parameters.block = block_sizes[block_choice_ - first_block];
    parameters.frame_count = end_image_at(end_position_);
    return parameters;
}

bool MotionDialog::handle(Dialog& dialog, const DialogEvent& event) {
    switch (event.kind) {
        case EventKind::open:
            // A failed read leads straight to Set Up. If that fails too, `setup_loop` has ended
            // the dialog, and the check of `ended` stops the rest of the opening from running.
            if (!read_dir_config(config_path_, ConfigKeys::motion, config_)) {
                setup_loop(dialog);
                if (dialog.ended()) return true;
            }
            frame_.open(dialog);
            // `search_method_` and `block_choice_` start at 0, which is no button's id. The
            // commands sent here pass through the command case below and give them real ids, which
            // `run_parameters` needs, since it subtracts `first_block` to index the block sizes.
            dialog.check_radio(brute_force, n_step, brute_force);
            dialog.send_command(brute_force);
            dialog.check_radio(first_block, last_block, block_8);
            dialog.send_command(block_8);
            dialog.set_scroll_range(end_bar, 0, 7);
            dialog.set_scroll_position(end_bar, end_position_);
            dialog.set_text(end_text, std::to_string(end_image_at(end_position_)));
            // It shows the range the vector files were made with; the user cannot move it.
            dialog.enable(range_bar, false);
            return true;
        case EventKind::command:
            if (event.id == brute_force || event.id == one_at_a_time)
                choose_displacement_method(dialog, event.id);
            else if (event.id == n_step)
                choose_n_step(dialog);
            else if (event.id >= first_block && event.id <= last_block)
                block_choice_ = event.id;
            else if (event.id == id_run)
                run_demo(dialog);
            else if (event.id == id_setup)
                setup_loop(dialog);
            else
                return frame_.command(dialog, event.id);
            return true;
        case EventKind::scroll:
            // The limit 7 passed to `step` must match the range set at opening, or the label could
            // leave 2..9.
            if (event.id != end_bar) return false;
            dialog.set_text(end_text, std::to_string(end_image_at(frame_.step(dialog, event, 7, end_position_))));
            return true;
        case EventKind::close: return frame_.close(dialog);
        default: return false;
    }
}

// Swaps bar positions only when coming from N-Step; moving between the two displacement methods
// keeps the position. From the start, position 7 shows 8; N-Step stores the 7 and shows position 2
// as 3 steps; coming back stores the 2 and shows 8 again. The test needs the old method, so
// `search_method_` is set after it.
void MotionDialog::choose_displacement_method(Dialog& dialog, int id) {
    if (search_method_ == n_step) {
        saved_steps_position_ = range_position_;
        range_position_ = saved_displacement_position_;
    }
    search_method_ = id;
    show_range(dialog, 9, displacement_at(range_position_), "Max.Displacement");
}

void MotionDialog::choose_n_step(Dialog& dialog) {
    // Without this test, choosing N-Step twice would store a steps position as the displacement: 2
    // would overwrite 7, and Brute Force would come back at 3 instead of 8.
    if (search_method_ != n_step) {
        saved_displacement_position_ = range_position_;
        range_position_ = saved_steps_position_;
    }
    search_method_ = n_step;
    show_range(dialog, 3, steps_at(range_position_), "Number of Steps");
}

void MotionDialog::show_range(Dialog& dialog, int max, int value, const char* caption) {
    // The limits go first: on the way back from N-Step, position 7 would lie beyond the old
    // maximum of 3.
    dialog.set_scroll_range(range_bar, 0, max);
    dialog.set_scroll_position(range_bar, range_position_);
    dialog.set_text(range_text, std::to_string(value));
    dialog.set_text(range_caption, caption);
}

void MotionDialog::run_demo(Dialog& dialog) {
    if (busy_) {
        show_error_box(&dialog, std::nullopt, "Destroy the previous movie first!");
        return;
    }
    // Held in an optional passed by reference, so that the run can end the wait cursor while this
    // method is still waiting for the movie to finish.
    std::optional<WaitCursor> busy_cursor(std::in_place);
    busy_ = true;
    // The figures belong to the movie they come with: none while the steps
    // are computed, and none after a run that failed.
    dialog.set_text(motion_readout_id, "");
    MotionRunHooks hooks;
    hooks.on_figures = [&dialog](const MotionFigures& figures) { dialog.set_text(motion_readout_id, motion_readout(figures)); };
    hooks.on_movie = on_movie_;
    // The parameters are taken from the dialog once, here, so later changes to the controls affect
    // only the next run. `movie_settings_` is the same object for every run. The hook's reference
    // to `dialog` is good because the run ends within this call.
    if (auto run = run_motion_demo(&dialog, config_, run_parameters(dialog), movie_settings_, busy_cursor, hooks); !run)
        show_failure_boxes(&dialog, run.failure());
    // Cleared only after the failure boxes, so a Run command arriving while one is up is still
    // refused.
    busy_ = false;
}

SetupSpec MotionDialog::setup_spec() {
    SetupSpec spec;
    // Labels and keys are matched by position: sequences, vectors, temporary directory.
    spec.labels = {"&TOV Sequences' Directory", "&Motion Vector Files' Directory", "&Temporary Directory"};
    spec.keys = ConfigKeys::motion;
    spec.title = motion_title;
    spec.config_path = config_path_;
    spec.help = [this](Dialog& setup) {
        if (show_help_topic(&setup, help_setup)) frame_.note_help_shown();
    };
    return spec;
}

// Serves both the opening and the Set Up button, so a loop that fails at either point ends the
// dialog with 0, which `main` turns into exit status 1.
void MotionDialog::setup_loop(Dialog& dialog) {
    if (!run_setup_loop(&dialog, setup_spec(), config_)) dialog.end(0);
}
