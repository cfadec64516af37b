// The main dialog of halvmora, "Subsampling - Demo": the image row, the
// prefilter (number of taps and window) and the subsampling factor, each
// switched by its check box, and one viewer per run, or two with the error
// image.
#pragma once

#include "demo_frame.h"
#include "dir_config.h"
#include "help_topics.h"
#include "prefilter.h"
#include "result_viewer.h"

// The dialog's own controls (the frame's are in demo_frame.h). The windows'
// radio buttons carry the values of PrefilterWindow. Under the groups, the
// check box that adds the error image to a run.
namespace subsample_ids {
inline constexpr int prefilter_box = 310, taps_bar = 311, taps_text = 312;
inline constexpr int rectangular = 320, triangular = 321, hamming = 322;
inline constexpr int subsample_box = 330, factor_bar = 331, factor_text = 332;
inline constexpr int error_image_box = 335;
}  // namespace subsample_ids

class SubsampleDialog {
public:
    explicit SubsampleDialog(DirConfig config);

    DialogTemplate layout() const;
    DialogProcedure procedure();
    void run();
    // The shared frame, its rate-distortion plot among its windows.
    const DemoFrame& frame() const { return frame_; }

    // What the next run passes to the coder: taps n (0 without prefilter),
    // factor c (1 without subsampling), window.
    int taps(const Dialog& dialog) const;
    int factor(const Dialog& dialog) const;
    PrefilterWindow window() const { return PrefilterWindow(window_id_); }

private:
    bool handle(Dialog& dialog, const DialogEvent& event);
    void run_coding(Dialog& dialog);

    DirConfig config_;
    DemoFrame frame_{help_subsample, config_.temp_dir, RdTechnique::subsample, config_.data_dir};
    ResultViewers viewers_;
    int taps_position_ = 3;    // 17 taps
    int factor_position_ = 0;  // factor 2
    int window_id_ = subsample_ids::rectangular;
};
