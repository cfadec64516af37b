// The main dialog of tjeld, "Differential Pulse Code Modulation (DPCM) -
// Demo": the image row, the four prediction models with their pictures, the
// choice of the table's predictor row or one fitted to the image, the bit
// rate with the choice of 2^b or 2^b - 1 levels, channel errors, and two
// viewers per run (the decoded image and the difference image).
#pragma once

#include "dir_config.h"
#include "random_source.h"
#include "still_demo_dialog.h"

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

class DpcmDialog : public StillDemoDialog {
public:
    explicit DpcmDialog(DirConfig config);

    // For a picture the table has no row for: every run fits, and the check
    // box shows it, checked and greyed. Released, the box is the user's again
    // as it was.
    void set_always_fit(Dialog& dialog, bool always);

private:
    // The level counts follow the bits; a picture of one's own is always fitted.
    void follow(Dialog& dialog) override;
    // The channel's random source of the process, shared by all runs.
    void prepare(StillDemoRun& run) override { run.context.random = &random_; }

    RandomSource random_;
    bool always_fit_ = false;
    bool fit_chosen_ = false;  // the user's own choice, kept while always_fit_
};
