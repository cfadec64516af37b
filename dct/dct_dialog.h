// The main dialog of ravnes, "DCT Coding - Demo": the image row, the block
// size, the number of coefficients kept in zigzag order and the quantiser
// step, and three viewers per run: the decoded image, the coefficient picture
// and the error image.
#pragma once

#include "dir_config.h"
#include "still_demo_dialog.h"

// The dialog's own controls (the frame's are in demo_frame.h): the block
// size's radio buttons, then each bar with its value.
namespace dct_ids {
inline constexpr int block_4 = 310, block_8 = 311, block_16 = 312;
inline constexpr int keep_bar = 320, keep_text = 321;
inline constexpr int step_bar = 330, step_text = 331;
}  // namespace dct_ids

class DctDialog : public StillDemoDialog {
public:
    explicit DctDialog(DirConfig config);

private:
    // The kept coefficients' bar spans 1..N² of the chosen block size, "K of N²".
    int last_position(std::string_view key) const override;
    std::string value_text(std::string_view key) const override;
};
