// The launcher's main dialog, "Image Coding - Demo": a title picture, eight
// techniques as radio buttons (those whose program is missing greyed), Run,
// Close, Set Up and Help. Run starts the chosen demo with the launcher's own
// configuration path on its command line and minimises the launcher.
//
// The title picture shows the five test images; a click on it, or its right
// button, opens a menu "Compare the techniques on Camman", ... which opens a
// rate-distortion plot of every technique's best curve on that image, read
// from the data directory. Asking again for an image whose plot is open
// raises that plot; Close closes them all.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "dialog.h"
#include "dir_config.h"
#include "rd_plot_window.h"
#include "setup_dialog.h"

// The dialog's controls beyond Run (id_ok), Close, Set Up and Help.
namespace launcher_ids {
inline constexpr int title_button = 555;
// The techniques' radio buttons, two to a row; 508 and 509 have no button.
inline constexpr int subsampling = 500, pcm = 501, dpcm = 502, vector_quantisation = 503, subband_coding = 504,
                     dct_coding = 505, jpeg = 506, motion_compensation = 507;
inline constexpr int first_technique = subsampling, last_technique = 509;
// The title picture's menu: one entry per test image, in the demos' order
// (Camman, Zone, Astronaut, Coffee, Cat).
inline constexpr int first_comparison = 560, last_comparison = 564;
// The fields of its Set Up, in the order of the keys.
inline constexpr int exec_field = setup_field_ids[0], data_field = setup_field_ids[1], temp_field = setup_field_ids[2];
}  // namespace launcher_ids

// The program of technique `id` (subsampling..motion_compensation); empty for
// the two ids after them.
std::string technique_program(int id);

class LauncherDialog {
public:
    explicit LauncherDialog(std::string config_path);

    DialogTemplate layout() const;
    DialogProcedure procedure();
    // Runs the dialog; the result is 1 after Close, 0 when the configuration
    // stayed incorrect and the launcher ends for it.
    int run();

    int selected_technique() const { return selected_technique_; }
    bool help_shown() const { return help_shown_; }
    const DirConfig& config() const { return config_; }
    // The plot of every technique on test image `index` (0 Camman .. 4 Cat),
    // while it is open.
    RdPlotWindow* comparison(int index) const;

private:
    bool handle(Dialog& dialog, const DialogEvent& event);
    void refresh_technique_buttons(Dialog& dialog);
    void start_demo(Dialog& dialog);
    void setup_loop(Dialog& dialog);
    void show_help_or_about(Dialog& dialog);
    SetupSpec setup_spec(Dialog& dialog);
    void compare_techniques(Dialog& dialog, int index);

    std::string config_path_;
    DirConfig config_;
    int selected_technique_ = 0;
    bool help_shown_ = false;
    std::map<int, std::unique_ptr<RdPlotWindow>> comparisons_;  // by test image
};
