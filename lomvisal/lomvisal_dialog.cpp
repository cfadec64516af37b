#include "lomvisal_dialog.h"

#include <cstdio>
#include <optional>

#include "result_launch.h"
#include "wait_cursor.h"

namespace {

using namespace lomvisal_ids;

constexpr int last_codebook_position = 9;  // sizes 2, 4, ..., 1024

int block_of(int id) { return id == block_2 ? 2 : 4; }

std::vector<ControlSpec> lomvisal_controls() {
    return {
        {-1, ControlKind::shaded_frame, "", 15, 55, 165, 24},
        {-1, ControlKind::text_left, "Block size", 20, 62, 45, 10},
        {block_2, ControlKind::radio_button, "&2 \u00d7 2", 75, 62, 40, 10},
        {block_4, ControlKind::radio_button, "&4 \u00d7 4", 125, 62, 40, 10},
        {-1, ControlKind::shaded_frame, "", 15, 85, 165, 58},
        {-1, ControlKind::text_left, "Codebook &size", 20, 89, 100, 10},
        {codebook_bar, ControlKind::scroll_bar, "", 20, 104, 155, 10},
        {codebook_text, ControlKind::text_centred, "", 17, 119, 161, 20},
        {-1, ControlKind::shaded_frame, "", 15, 149, 165, 40},
        {train_self, ControlKind::radio_button, "Train on &this image", 25, 155, 140, 10},
        {train_others, ControlKind::radio_button, "Train on the &other images", 25, 172, 140, 10},
    };
}

// The frame's image buttons, Run and the parameters: what a run must not see
// change under it.
std::vector<int> choice_ids() {
    std::vector<int> ids;
    for (const ImageChoice& image : still_images) ids.push_back(image.button);
    for (int id : {other_image_button, id_run, block_2, block_4, codebook_bar, train_self, train_others})
        ids.push_back(id);
    return ids;
}

}  // namespace

std::string lomvisal_caption(const std::string& label, const VqParameters& parameters, VqTrainingSet training) {
    std::string caption = label;
    const std::string k = std::to_string(parameters.block);
    append_caption(caption, ";~~VQ:~[" + k + "x" + k + "]");
    append_caption(caption, ";~~CB:~[" + std::to_string(1 << parameters.bits) + "]");
    append_caption(caption, training == VqTrainingSet::self ? ";~~TRAIN:~[SELF]" : ";~~TRAIN:~[OTHER]");
    return caption;
}

std::string codebook_label(const VqParameters& parameters, VqTrainingSet training) {
    const int pixels = parameters.block * parameters.block, size = 1 << parameters.bits;
    char label[96];
    std::snprintf(label, sizeof label, "%d codewords: %d/%d = %g bits/pixel", size, parameters.bits, pixels,
                  double(parameters.bits) / pixels);
    if (training == VqTrainingSet::others) return label;
    // A codebook trained on the image must be sent with it, a byte a component.
    return std::string(label) + "\n+ codebook, " + std::to_string(size) + " \u00d7 " + std::to_string(pixels) + " bytes";
}

LomvisalDialog::LomvisalDialog(DirConfig config) : config_(std::move(config)), viewers_(config_.exec_dir) {}

DialogTemplate LomvisalDialog::layout() const {
    return still_demo_template("Vector Quantization - Demo", lomvisal_controls());
}

DialogProcedure LomvisalDialog::procedure() {
    return [this](Dialog& dialog, const DialogEvent& event) { return handle(dialog, event); };
}

void LomvisalDialog::run() { run_modal_dialog(layout(), procedure()); }

VqParameters LomvisalDialog::parameters() const { return VqParameters{block_of(block_id_), codebook_position_ + 1}; }

void LomvisalDialog::show_codebook(Dialog& dialog) {
    dialog.set_text(codebook_text, codebook_label(parameters(), training_set()));
}

void LomvisalDialog::enable_choices(Dialog& dialog, bool enabled) {
    for (int id : choice_ids()) dialog.enable(id, enabled);
}

void LomvisalDialog::abandon(Dialog& dialog) {
    task_.cancel();
    close_after_run_ = true;
    dialog.set_text(quality_readout, "Stopping the training \u2026");
}

bool LomvisalDialog::handle(Dialog& dialog, const DialogEvent& event) {
    switch (event.kind) {
        case EventKind::open:
            frame_.open(dialog);
            dialog.check_radio(block_2, block_4, block_id_);
            dialog.set_scroll_range(codebook_bar, 0, last_codebook_position);
            dialog.set_scroll_position(codebook_bar, codebook_position_);
            show_codebook(dialog);
            dialog.check_radio(train_self, train_others, training_id_);
            return true;
        case EventKind::command:
            if (task_.running()) {  // only Close and Help while a run is on
                if (event.id == id_close) abandon(dialog);
                else if (event.id == id_help) frame_.command(dialog, event.id);
                return true;
            }
            if (event.id == block_2 || event.id == block_4) {
                block_id_ = event.id;
                show_codebook(dialog);
            } else if (event.id == train_self || event.id == train_others) {
                training_id_ = event.id;
                show_codebook(dialog);
            } else if (event.id == id_run) {
                run_coding(dialog);
            } else {
                return frame_.command(dialog, event.id);
            }
            return true;
        case EventKind::scroll:
            if (event.id != codebook_bar || task_.running()) return false;
            frame_.step(dialog, event, last_codebook_position, codebook_position_);
            show_codebook(dialog);
            return true;
        case EventKind::close:
            if (task_.running()) {
                abandon(dialog);
                return true;
            }
            return frame_.close(dialog);
        default: return false;
    }
}

void LomvisalDialog::run_coding(Dialog& dialog) {
    const WaitCursor wait;
    const VqParameters chosen = parameters();
    const VqTrainingSet training = training_set();
    const std::string label = frame_.chosen_label(dialog);
    const CoderDescriptor& coder = coder_of(RdTechnique::vq);
    ParameterValues values = start_values(coder.parameters);
    set_value(coder.parameters, values, "block", chosen.block);
    set_value(coder.parameters, values, "bits", chosen.bits);
    set_value(coder.parameters, values, "train", training == VqTrainingSet::others ? 1 : 0);
    const std::vector<std::string> training_paths =
        training == VqTrainingSet::self
            ? std::vector<std::string>{}
            : other_training_paths(config_.data_dir, frame_.own_picture_chosen() ? "" : frame_.chosen_base_name(dialog));
    const std::string input = frame_.chosen_input_path(dialog, config_.data_dir);
    const std::string size = std::to_string(1 << chosen.bits);

    enable_choices(dialog, false);
    dialog.set_text(quality_readout, "Training \u2026");
    std::optional<Result<StillDemoResults>> outcome;
    task_.start(
        [config = config_, coder = &coder, input, values, training_paths](const TaskProgress& progress) {
            CodingContext context;
            context.still_wanted = progress;
            return run_still_demo(config, {*coder, input, values, std::move(context), training_paths});
        },
        [&dialog, size](int step) {
            dialog.set_text(quality_readout, "Training " + std::to_string(step) + " of " + size + " \u2026");
        },
        [&outcome](Result<StillDemoResults> answer) { outcome = std::move(answer); });
    task_.wait();
    enable_choices(dialog, true);

    if (close_after_run_) {
        // Abandoned: a run that ended before it heard so leaves nothing either.
        if (*outcome)
            for (const ShownPicture& picture : (*outcome)->pictures) std::remove(picture.path.c_str());
        close_after_run_ = false;
        frame_.command(dialog, id_close);
        return;
    }
    if (!frame_.show_outcome(dialog, *outcome, *outcome ? (*outcome)->readout : std::string())) return;
    frame_.mark_run((*outcome)->point);
    show_still_demo_results(viewers_, &dialog, label, **outcome);
}
