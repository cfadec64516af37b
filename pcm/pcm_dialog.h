// The main dialog of birk, "Pulse Code Modulation (PCM) - Demo": the image
// row, three parameter groups (quantisation, dithering, channel errors), each
// switched by its check box, and one viewer per run, or two with the error
// image.
#pragma once

#include "dir_config.h"
#include "random_source.h"
#include "still_demo_dialog.h"

// The dialog's own controls (the frame's are in demo_frame.h): each parameter
// group is a check box that switches it, a bar and the bar's value; under the
// groups, the check box that adds the error image to a run.
namespace pcm_ids {
inline constexpr int quantisation_box = 310, bit_rate_bar = 311, bit_rate_text = 312;
inline constexpr int dithering_box = 320, dither_bar = 321, dither_text = 322;
inline constexpr int errors_box = 330, probability_bar = 331, probability_text = 332;
inline constexpr int error_image_box = still_error_image_box;
}  // namespace pcm_ids

class PcmDialog : public StillDemoDialog {
public:
    explicit PcmDialog(DirConfig config);

private:
    // The channel's and the dither's random source of the process: state 1
    // at start, shared by all runs.
    void prepare(StillDemoRun& run) override { run.context.random = &random_; }

    RandomSource random_;
};
