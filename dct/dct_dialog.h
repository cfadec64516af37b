// The main dialog of ravnes, "DCT Coding - Demo": the image row, the block
// size, the number of coefficients kept in zigzag order and the quantiser
// step, and three viewers per run: the decoded image, the coefficient picture
// and the error image.
#pragma once

#include "block_dct.h"
#include "demo_frame.h"
#include "dir_config.h"
#include "help_topics.h"
#include "result_viewer.h"

// The dialog's own controls (the frame's are in demo_frame.h): the block
// size's radio buttons, then each bar with its value.
namespace dct_ids {
inline constexpr int block_4 = 310, block_8 = 311, block_16 = 312;
inline constexpr int keep_bar = 320, keep_text = 321;
inline constexpr int step_bar = 330, step_text = 331;
}  // namespace dct_ids

class DctDialog {
public:
    explicit DctDialog(DirConfig config);

    DialogTemplate layout() const;
    DialogProcedure procedure();
    void run();
    // The shared frame, its rate-distortion plot among its windows.
    const DemoFrame& frame() const { return frame_; }

    // What the next run passes to the coder.
    DctParameters parameters() const;

private:
    bool handle(Dialog& dialog, const DialogEvent& event);
    void choose_block(Dialog& dialog, int id);
    void show_keep(Dialog& dialog);
    void run_coding(Dialog& dialog);

    DirConfig config_;
    DemoFrame frame_{help_dct, config_.temp_dir, RdTechnique::dct, config_.data_dir};
    ResultViewers viewers_;
    int block_id_ = dct_ids::block_8;
    int keep_position_ = 63;  // K - 1: all of 8 x 8 kept
    int step_position_ = 4;   // step 16
};
