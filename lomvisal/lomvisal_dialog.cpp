/*
 * Lays out the controls of a vector quantisation demo and supplies what the shared still-image
 * dialog cannot know: the wording of the codebook label, the progress line and the training
 * pictures. Controls, labels and training choice are tied together by the parameter keys "block",
 * "bits" and "train", so a key must be spelt alike in the control table and in the lookups.
 */
#include "lomvisal_dialog.h"

#include <cstdio>

#include "help_topics.h"
#include "vq_coder.h"

namespace {

using namespace lomvisal_ids;

std::vector<StillControl> lomvisal_controls() {
    return {
        {{-1, ControlKind::shaded_frame, "", 15, 55, 165, 24}},
        {{-1, ControlKind::text_left, "", 20, 62, 45, 10}, "block", ParameterPart::title},
        {{block_2, ControlKind::radio_button, "", 75, 62, 40, 10}, "block", ParameterPart::control},
        {{block_4, ControlKind::radio_button, "", 125, 62, 40, 10}, "block", ParameterPart::control},
        {{-1, ControlKind::shaded_frame, "", 15, 85, 165, 58}},
        {{-1, ControlKind::text_left, "", 20, 89, 100, 10}, "bits", ParameterPart::title},
        {{codebook_bar, ControlKind::scroll_bar, "", 20, 104, 155, 10}, "bits", ParameterPart::control},
        {{codebook_text, ControlKind::text_centred, "", 17, 119, 161, 20}, "bits", ParameterPart::value},
        {{-1, ControlKind::shaded_frame, "", 15, 149, 165, 40}},
        {{train_self, ControlKind::radio_button, "", 25, 155, 140, 10}, "train", ParameterPart::control},
        {{train_others, ControlKind::radio_button, "", 25, 172, 140, 10}, "train", ParameterPart::control},
    };
}

constexpr double trained_on_others = 1;  // the "train" row's value

// `size` is the codebook being trained and "bits" gives the final size as a power of two: with
// bits = 8, a call for size 64 reads "Training 64 of 256".
std::string training_step(int size, const ParameterValues& values) {
    const int bits = int(value_of(vq_coder.parameters, values, "bits"));
    return "Training " + std::to_string(size) + " of " + std::to_string(1 << bits) + " \u2026";
}

}  // namespace

LomvisalDialog::LomvisalDialog(DirConfig config)
    : StillDemoDialog(std::move(config), {vq_coder, help_vq, lomvisal_controls(),
                                          BackgroundRun{"Training \u2026", "Stopping the training \u2026",
                                                        training_step}}) {}

std::string LomvisalDialog::value_text(std::string_view key) const {
    if (key != "bits") return StillDemoDialog::value_text(key);
    const int block = int(value("block")), bits = int(value("bits"));
    const int pixels = block * block, size = 1 << bits;
    char label[96];
    // The cast keeps the division from truncating: 6 bits over 16 pixels gives 0.375, where
    // integers would give 0.
    std::snprintf(label, sizeof label, "%d codewords: %d/%d = %g bits/pixel", size, bits, pixels,
                  double(bits) / pixels);
    if (value("train") == trained_on_others) return label;
    // A codebook trained on the image must be sent with it, a byte a component.
    return std::string(label) + "\n+ codebook, " + std::to_string(size) + " \u00d7 " + std::to_string(pixels) + " bytes";
}

// When training on the image itself the paths are left alone, because lomvisal_run takes an empty
// list to mean the input.
void LomvisalDialog::prepare(StillDemoRun& run) {
    if (value_of(run.coder.parameters, run.values, "train") == trained_on_others)
        run.training_paths = other_training_paths(config().data_dir, run.context.image_name);
}
