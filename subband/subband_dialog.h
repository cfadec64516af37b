// The main dialog of subband, "Subband Coding - Demo": the image row, the
// filter bank, the number of levels, the quantiser step with the rule for
// the bands' steps, and the number of finest levels set to zero, and three
// viewers per run: the decoded image, the band picture and the error image.
#pragma once

#include "dir_config.h"
#include "still_demo_dialog.h"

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

class SubbandDialog : public StillDemoDialog {
public:
    explicit SubbandDialog(DirConfig config);

private:
    // The zeroed levels' bar spans 0..L of the chosen level count, "D of L".
    int last_position(std::string_view key) const override;
    std::string value_text(std::string_view key) const override;
};
