// The main dialog of halvmora, "Subsampling - Demo": the image row, the
// prefilter (number of taps and window) and the subsampling factor, each
// switched by its check box, and one viewer per run, or two with the error
// image.
#pragma once

#include "dir_config.h"
#include "still_demo_dialog.h"

// The dialog's own controls (the frame's are in demo_frame.h). The windows'
// radio buttons carry the values of PrefilterWindow. Under the groups, the
// check box that adds the error image to a run.
namespace subsample_ids {
inline constexpr int prefilter_box = 310, taps_bar = 311, taps_text = 312;
inline constexpr int rectangular = 320, triangular = 321, hamming = 322;
inline constexpr int subsample_box = 330, factor_bar = 331, factor_text = 332;
inline constexpr int error_image_box = still_error_image_box;
}  // namespace subsample_ids

class SubsampleDialog : public StillDemoDialog {
public:
    explicit SubsampleDialog(DirConfig config);
};
