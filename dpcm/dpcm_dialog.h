// The main dialog of tjeld, "Differential Pulse Code Modulation (DPCM) -
// Demo": the image row, the four prediction models with their pictures, the
// choice of the table's predictor row or one fitted to the image, the bit
// rate with the choice of 2^b or 2^b - 1 levels, channel errors, and two
// viewers per run (the decoded image and the difference image).
#pragma once

#include "demo_frame.h"
#include "dir_config.h"
#include "dpcm_code.h"
#include "help_topics.h"
#include "result_viewer.h"

// The dialog's own controls (the frame's are in demo_frame.h).
namespace dpcm_ids {
// Model m's radio button is first_model + m, its picture model_picture_id + m.
inline constexpr int first_model = 300, last_model = 303, model_picture_id = 305;
inline constexpr int fit_box = 309;
inline constexpr int bit_rate_bar = 311, bit_rate_text = 312;
inline constexpr int fewer_levels = 320, full_levels = 321;  // 2^b - 1 and 2^b levels
inline constexpr int errors_box = 330, error_bar = 331, error_text = 332;

constexpr int model_button(int model) { return first_model + model; }
}  // namespace dpcm_ids

class DpcmDialog {
public:
    explicit DpcmDialog(DirConfig config);

    DialogTemplate layout() const;
    DialogProcedure procedure();
    void run();
    // The shared frame, its rate-distortion plot among its windows.
    const DemoFrame& frame() const { return frame_; }

    // What the next run passes to the coder; a fitted run replaces the
    // table's coefficients and variance with the image's own fit.
    DpcmParameters parameters(const Dialog& dialog) const;
    // Whether the next run fits the predictor to the image.
    bool fits_predictor(const Dialog& dialog) const;

    // For a picture the table has no row for: every run fits, and the check
    // box shows it, checked and greyed. Released, the box is the user's again
    // as it was.
    void set_always_fit(Dialog& dialog, bool always);

private:
    bool handle(Dialog& dialog, const DialogEvent& event);
    void bit_rate_moved(Dialog& dialog);
    void run_coding(Dialog& dialog);

    DirConfig config_;
    DemoFrame frame_{help_dpcm, config_.temp_dir, RdTechnique::dpcm, config_.data_dir};
    ResultViewers viewers_;
    RandomSource random_;
    int bit_rate_position_ = 1;  // b = 2
    int error_position_ = 1;     // p = 0.001
    int fewer_levels_ = 0;       // f
    int model_id_ = dpcm_ids::last_model;
    bool always_fit_ = false;
    bool fit_chosen_ = false;  // the user's own choice, kept while always_fit_
};
