// The main dialog of lomvisal, "Vector Quantization - Demo": the image row,
// the block size, the codebook size with the rate it gives, what the codebook
// is trained on, and three viewers per run: the decoded image, the codebook
// picture and the error image. A training can take seconds: it runs in the
// background, the read-out telling the codebook size being trained, while
// the dialog goes on being served; Close abandons it.
#pragma once

#include <string>
#include <vector>

#include "background_task.h"
#include "demo_frame.h"
#include "dir_config.h"
#include "help_topics.h"
#include "result_viewer.h"
#include "still_demo_run.h"
#include "vq.h"

// The dialog's own controls (the frame's are in demo_frame.h): the block
// size's radio buttons, the codebook size's bar with its value and rate, and
// the training set's radio buttons.
namespace lomvisal_ids {
inline constexpr int block_2 = 310, block_4 = 311;
inline constexpr int codebook_bar = 320, codebook_text = 321;
inline constexpr int train_self = 330, train_others = 331;
}  // namespace lomvisal_ids

enum class VqTrainingSet { self, others };

// The caption of a run's decoded picture:
// "Camman;~~VQ:~[4x4];~~CB:~[256];~~TRAIN:~[SELF]" ("[OTHER]" when trained
// on the other images).
std::string lomvisal_caption(const std::string& label, const VqParameters& parameters, VqTrainingSet training);

// The codebook bar's label: the size and the rate b / k^2 it gives,
// "256 codewords: 8/16 = 0.5 bits/pixel", and for a codebook trained on the
// image, which is sent with it, a second line "+ codebook, 256 × 16 bytes".
std::string codebook_label(const VqParameters& parameters, VqTrainingSet training);

class LomvisalDialog {
public:
    explicit LomvisalDialog(DirConfig config);

    DialogTemplate layout() const;
    DialogProcedure procedure();
    void run();
    // The shared frame, its rate-distortion plot among its windows.
    const DemoFrame& frame() const { return frame_; }

    // What the next run passes to the coder and trains on.
    VqParameters parameters() const;
    VqTrainingSet training_set() const {
        return training_id_ == lomvisal_ids::train_others ? VqTrainingSet::others : VqTrainingSet::self;
    }
    // True while a run trains and codes in the background.
    bool running() const { return task_.running(); }

private:
    bool handle(Dialog& dialog, const DialogEvent& event);
    void show_codebook(Dialog& dialog);
    void run_coding(Dialog& dialog);
    // Run, the image row and the parameters are usable only between runs.
    void enable_choices(Dialog& dialog, bool enabled);
    // Close or the window's close box while a run is on: the training is
    // abandoned and the dialog closes once the run has unwound.
    void abandon(Dialog& dialog);

    DirConfig config_;
    DemoFrame frame_{help_vq, config_.temp_dir, RdTechnique::vq, config_.data_dir};
    ResultViewers viewers_;
    int block_id_ = lomvisal_ids::block_4;
    int codebook_position_ = 7;  // b - 1: 256 codewords
    int training_id_ = lomvisal_ids::train_self;
    BackgroundTask<Result<StillDemoResults>> task_;
    bool close_after_run_ = false;
};
