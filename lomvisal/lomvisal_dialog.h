// The main dialog of lomvisal, "Vector Quantization - Demo": the image row,
// the block size, the codebook size with the rate it gives, what the codebook
// is trained on, and three viewers per run: the decoded image, the codebook
// picture and the error image. A training can take seconds: it runs in the
// background, the read-out telling the codebook size being trained, while
// the dialog goes on being served; Close abandons it.
#pragma once

#include "dir_config.h"
#include "still_demo_dialog.h"

// The dialog's own controls (the frame's are in demo_frame.h): the block
// size's radio buttons, the codebook size's bar with its value and rate, and
// the training set's radio buttons.
namespace lomvisal_ids {
inline constexpr int block_2 = 310, block_4 = 311;
inline constexpr int codebook_bar = 320, codebook_text = 321;
inline constexpr int train_self = 330, train_others = 331;
}  // namespace lomvisal_ids

class LomvisalDialog : public StillDemoDialog {
public:
    explicit LomvisalDialog(DirConfig config);

private:
    // The codebook bar's label: the size and the rate b / k^2 it gives,
    // "256 codewords: 8/16 = 0.5 bits/pixel", and for a codebook trained on
    // the image, which is sent with it, a second line "+ codebook, 256 × 16
    // bytes".
    std::string value_text(std::string_view key) const override;
    // Trained on the other images: the frame's test images but the chosen one.
    void prepare(StillDemoRun& run) override;
};
