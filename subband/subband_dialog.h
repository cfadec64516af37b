// The main dialog of subband, "Subband Coding - Demo": the image row, the
// filter bank, the number of levels, the quantiser step with the rule for
// the bands' steps, and the number of finest levels set to zero, and three
// viewers per run: the decoded image, the band picture and the error image.
#pragma once

#include <string>

#include "demo_frame.h"
#include "dir_config.h"
#include "help_topics.h"
#include "result_viewer.h"
#include "subband.h"

// The dialog's own controls (the frame's are in demo_frame.h): the filter
// bank's radio buttons, then each bar with its value; under the step's, the
// box that gives every band the same step (clear: each band's step weighted
// to its gain, subband.h).
namespace subband_ids {
inline constexpr int filter_53 = 310, filter_97 = 311;
inline constexpr int levels_bar = 320, levels_text = 321;
inline constexpr int step_bar = 325, step_text = 326, same_step_box = 327;
inline constexpr int zeroed_bar = 330, zeroed_text = 331;
}  // namespace subband_ids

// The caption of a run's decoded picture:
// "Camman;~~SB:~[9/7];~~LEV:~[3];~~STEP:~[8]", with ";~~ZERO:~[D]" when D
// finest levels are set to zero, then ";~~UNIFORM" when every band had the
// same step.
std::string subband_caption(const std::string& label, const SubbandParameters& parameters);

class SubbandDialog {
public:
    explicit SubbandDialog(DirConfig config);

    DialogTemplate layout() const;
    DialogProcedure procedure();
    void run();
    // The shared frame, its rate-distortion plot among its windows.
    const DemoFrame& frame() const { return frame_; }

    // What the next run passes to the coder.
    SubbandParameters parameters() const;

private:
    bool handle(Dialog& dialog, const DialogEvent& event);
    void show_levels(Dialog& dialog);
    void show_zeroed(Dialog& dialog);
    void run_coding(Dialog& dialog);

    DirConfig config_;
    DemoFrame frame_{help_subband, config_.temp_dir, RdTechnique::subband, config_.data_dir};
    ResultViewers viewers_;
    int filter_id_ = subband_ids::filter_97;
    int levels_position_ = 2;  // L - 1: three levels
    int step_position_ = 3;    // step 8
    int zeroed_position_ = 0;  // D: none
    bool same_step_ = false;   // weighted steps
};
