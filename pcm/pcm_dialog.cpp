#include "pcm_dialog.h"

#include <array>

#include "result_launch.h"
#include "still_demo_run.h"
#include "wait_cursor.h"

namespace {

using namespace pcm_ids;

// A parameter group: its check box, bar and value label; the bar's position
// indexes the tables.
struct Group {
    int box, bar, text;
    int max;
    std::array<const char*, 7> labels;
    std::array<double, 7> values;
    const char* fragment;
};

const Group groups[3] = {
    {quantisation_box, bit_rate_bar, bit_rate_text, 6, {"1", "2", "3", "4", "5", "6", "7"}, {1, 2, 3, 4, 5, 6, 7},
     ";~~QUANT:~[%s]"},
    {dithering_box, dither_bar, dither_text, 3, {"0.75", "1.0", "1.5", "2.0"}, {0.75, 1.0, 1.5, 2.0}, ";~~DITH:~[%s]"},
    {errors_box, probability_bar, probability_text, 3, {"0.5%", "0.1%", "0.05%", "0.01%"},
     {0.005, 0.001, 0.0005, 0.0001}, ";~~ERR:~[%s]"},
};

int group_of(int id) {
    for (int g = 0; g < 3; ++g)
        if (id == groups[g].box || id == groups[g].bar || id == groups[g].text) return g;
    return -1;
}

std::vector<ControlSpec> pcm_controls() {
    const char* check_texts[3] = {"Apply &Quantization", "Apply &Dithering", "&Channel Errors"};
    const char* bar_texts[3] = {"&Bitrate", "&Dither/Stepsize", "&Probability"};
    std::vector<ControlSpec> controls;
    for (int g = 0; g < 3; ++g) {
        const int y = 62 + 53 * g;
        const Group& group = groups[g];
        controls.push_back({-1, ControlKind::shaded_frame, "", 15, y, 165, 40});
        controls.push_back({group.box, ControlKind::check_box, check_texts[g], 20, y + 5, 75, 10});
        controls.push_back({-1, ControlKind::text_right, bar_texts[g], 20, y + 26, 55, 10});
        controls.push_back({group.bar, ControlKind::scroll_bar, "", 80, y + 25, 60, 10});
        controls.push_back({group.text, ControlKind::text_centred, "", 145, y + 25, 26, 10});
    }
    controls.push_back({error_image_box, ControlKind::check_box, "Show &Error Image", 20, 213, 120, 10});
    return controls;
}

}  // namespace

PcmDialog::PcmDialog(DirConfig config) : config_(std::move(config)), viewers_(config_.exec_dir) {}

DialogTemplate PcmDialog::layout() const {
    return still_demo_template("Pulse Code Modulation (PCM) - Demo", pcm_controls());
}

DialogProcedure PcmDialog::procedure() {
    return [this](Dialog& dialog, const DialogEvent& event) { return handle(dialog, event); };
}

void PcmDialog::run() { run_modal_dialog(layout(), procedure()); }

void PcmDialog::start_group(Dialog& dialog, int g) {
    const Group& group = groups[g];
    dialog.send_command(group.box);
    dialog.set_scroll_range(group.bar, 0, group.max);
    dialog.set_scroll_position(group.bar, positions_[g]);
    dialog.set_text(group.text, group.labels[std::size_t(positions_[g])]);
}

bool PcmDialog::handle(Dialog& dialog, const DialogEvent& event) {
    switch (event.kind) {
        case EventKind::open:
            frame_.open(dialog);
            for (int g = 0; g < 3; ++g) start_group(dialog, g);
            return true;
        case EventKind::command: {
            const int g = group_of(event.id);
            if (g >= 0 && event.id == groups[g].box) {
                DemoFrame::follow_check_box(dialog, event.id, {groups[g].bar, groups[g].text});
                return true;
            }
            if (event.id == error_image_box) return true;  // read when Run is pressed
            if (event.id == id_run) {
                run_coding(dialog);
                return true;
            }
            return frame_.command(dialog, event.id);
        }
        case EventKind::scroll: {
            const int g = group_of(event.id);
            if (g < 0 || event.id != groups[g].bar) return false;
            const int position = frame_.step(dialog, event, groups[g].max, positions_[g]);
            dialog.set_text(groups[g].text, groups[g].labels[std::size_t(position)]);
            return true;
        }
        case EventKind::close: return frame_.close(dialog);
        default: return false;
    }
}

void PcmDialog::run_coding(Dialog& dialog) {
    const WaitCursor wait;
    const CoderDescriptor& coder = coder_of(RdTechnique::pcm);
    ParameterValues values = start_values(coder.parameters);
    const char* const switches[3] = {"quantise", "dithering", "channel-errors"};
    const char* const keys[3] = {"bits", "dither", "errors"};
    for (int g = 0; g < 3; ++g) {
        const bool chosen = dialog.checked(groups[g].box);
        set_value(coder.parameters, values, switches[g], chosen ? 1 : 0);
        set_value(coder.parameters, values, keys[g], chosen ? groups[g].values[std::size_t(positions_[g])] : 0.0);
    }
    CodingContext context;
    context.random = &random_;
    context.error_image = dialog.checked(error_image_box);
    const auto results = run_still_demo(
        config_, {coder, frame_.chosen_input_path(dialog, config_.data_dir), values, std::move(context), {}});
    if (!frame_.show_outcome(dialog, results, results ? results->readout : std::string())) return;
    frame_.mark_run(results->point);
    show_still_demo_results(viewers_, &dialog, frame_.chosen_label(dialog), *results);
}
