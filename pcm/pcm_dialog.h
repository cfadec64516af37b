// The main dialog of birk, "Pulse Code Modulation (PCM) - Demo": the image
// row, three parameter groups (quantisation, dithering, channel errors), each
// switched by its check box, and one viewer per run, or two with the error
// image.
#pragma once

#include "demo_frame.h"
#include "dir_config.h"
#include "help_topics.h"
#include "random_source.h"
#include "result_viewer.h"

// The dialog's own controls (the frame's are in demo_frame.h): each parameter
// group is a check box that switches it, a bar and the bar's value; under the
// groups, the check box that adds the error image to a run.
namespace pcm_ids {
inline constexpr int quantisation_box = 310, bit_rate_bar = 311, bit_rate_text = 312;
inline constexpr int dithering_box = 320, dither_bar = 321, dither_text = 322;
inline constexpr int errors_box = 330, probability_bar = 331, probability_text = 332;
inline constexpr int error_image_box = 335;
}  // namespace pcm_ids

class PcmDialog {
public:
    explicit PcmDialog(DirConfig config);

    DialogTemplate layout() const;
    DialogProcedure procedure();
    void run();
    // The shared frame, its rate-distortion plot among its windows.
    const DemoFrame& frame() const { return frame_; }

    // The random source of the process: state 1 at start, shared by all runs.
    RandomSource& random() { return random_; }

private:
    bool handle(Dialog& dialog, const DialogEvent& event);
    void start_group(Dialog& dialog, int group);
    void run_coding(Dialog& dialog);

    DirConfig config_;
    DemoFrame frame_{help_pcm, config_.temp_dir, RdTechnique::pcm, config_.data_dir};
    ResultViewers viewers_;
    RandomSource random_;
    int positions_[3] = {2, 1, 1};  // bit rate, dither scale, error probability
};
